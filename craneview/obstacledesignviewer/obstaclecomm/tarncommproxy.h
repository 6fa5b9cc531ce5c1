#ifndef OBSTACLECOMM_TARNCOMMPROXY_H
#define OBSTACLECOMM_TARNCOMMPROXY_H

#include <QLoggingCategory>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <functional>
#include <memory>
#include <string>

Q_DECLARE_LOGGING_CATEGORY(lcObstacleLink)

class MqttAgent;
class ThreadPool;

// A broker connection of its own for Qt code: one MQTT agent and two pool workers. Every
// message on a subscribed topic is handed to dataArrived on a pool worker, so the client
// library's thread is free again at once; publishing is synchronous or through the agent's
// publish loop.
//
// Threads: the proxy lives on the thread that creates it (the GUI thread), where connect,
// setAgent, disconnect, the send operations and linkStateChanged run. dataArrived, and so every
// signal a subclass emits from it, runs on a pool worker: receivers on other threads get them
// queued, with copied arguments. Since the library's thread may hold the agent lock while it
// hands a message over, dataArrived must not call an agent operation that takes that lock.
class TarnCommProxy : public QObject
{
    Q_OBJECT

public:
    using PayloadType = std::string;
    enum QosLevel { Qos0 = 0, Qos1 = 1, Qos2 = 2 };

    // How often connectAsync asks again while the broker cannot be reached.
    static constexpr int reconnectIntervalMs = 3000;

    explicit TarnCommProxy(QObject *parent = nullptr);
    TarnCommProxy(const QString &url, const QString &id, QObject *parent = nullptr);
    ~TarnCommProxy() override;

    // The agent's publish loop runs. The broker link itself may drop and come back meanwhile:
    // isLinkUp follows it.
    bool isConnected() const;
    bool isLinkUp() const { return _linkUp; }

    // Connects on the calling thread: at most two attempts 3 s apart.
    bool connect();
    // Starts the publish loop at once and connects in the background; never blocks. While the
    // broker cannot be reached it asks again every reconnectIntervalMs.
    bool connectAsync();
    // Stops the agent (its loop ends, its client disconnects) and with deleteAgent drops it.
    void disconnect(bool deleteAgent);

    QString getUrl() const { return _url; }
    QString getId() const { return _id; }
    bool setAgent(const QString &url, const QString &id);

    // Published at once, waiting for the broker; false when not connected.
    bool sendData(const QString &topic, const QString &payload, QosLevel qos, bool retained);
    bool sendData(const QString &topic, PayloadType &&payload, QosLevel qos, bool retained);
    // Queued on the agent's publish loop; a failure found later by the loop is dropped.
    bool sendDataAsync(const QString &topic, const QString &payload, QosLevel qos,
                       bool retained) const;
    bool sendDataAsync(const QString &topic, PayloadType &&payload, QosLevel qos,
                       bool retained) const;
    bool easySubscribe(const QString &topic, QosLevel qos);

signals:
    void subscribedDataArrived(QString topic, QString payload);
    void linkStateChanged(bool up);

protected:
    MqttAgent *agent() { return _agent.get(); }
    const MqttAgent *agent() const { return _agent.get(); }

    // Runs on a pool worker. `arrival` numbers the messages in the order the broker delivered
    // them, so that a subclass can tell a stale result from two workers apart.
    virtual void dataArrived(QString &&topic, QString &&payload, quint64 arrival);
    // On the proxy's thread. Messages numbered above this came on the present link, those up to
    // it on an earlier one: a worker may hand over a message of a link that has gone while the
    // link is down or after the next one came up. While the link is down, it is the last message
    // of the link that went. Set before linkStateChanged is emitted.
    quint64 linkStartArrival() const { return _linkStartArrival; }
    bool cameOnThisLink(quint64 arrival) const { return _linkUp && arrival > _linkStartArrival; }
    virtual bool prepareAgent();

    // Published on a worker of its own, waiting for the broker's acknowledgement; `done` runs
    // on the proxy's thread with the outcome. False when not connected (`done` does not run).
    // Virtual so that a test can hold the acknowledgement and put it in any order.
    virtual bool sendDataAcknowledged(const QString &topic, PayloadType &&payload, QosLevel qos,
                                      bool retained, std::function<void(bool)> done);

    // Stops the agent and runs the messages still queued, so that the subclass can let its data
    // go. A subclass calls it first in its destructor; calling it again does nothing.
    void shutdown();

private:
    void dropAgent();
    void onLinkEvent(quint64 generation, bool up, quint64 arrivalsBefore);
    void setLinkUp(bool up, quint64 arrivalsBefore);
    void retryConnection();

    QString _url;
    QString _id;
    std::shared_ptr<MqttAgent> _agent;
    std::unique_ptr<ThreadPool> _worker;
    std::unique_ptr<ThreadPool> _sender;
    std::atomic<quint64> _arrivals{0};
    quint64 _agentGeneration = 0;
    bool _linkUp = false;
    quint64 _linkStartArrival = 0;
    bool _isShutDown = false;
    QTimer _reconnectTimer;
};

#endif // OBSTACLECOMM_TARNCOMMPROXY_H
