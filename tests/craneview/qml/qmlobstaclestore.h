#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace TestPeers {
class FakeObstacleStore;
}

// The fake obstacle store for the QML tests of the virtual-wall page (context property
// "obstacleStore"): it keeps a set retained on "Local/Obstacle" and takes "ResetObstacle"
// requests, on the test's own broker.
class QmlObstacleStore : public QObject
{
    Q_OBJECT

public:
    explicit QmlObstacleStore(QObject *parent = nullptr);
    ~QmlObstacleStore() override;

    // A fresh store with the fixture's set (a file under tests/fixtures/); false outside a
    // private network namespace or without a broker.
    Q_INVOKABLE bool start(const QString &fixture);
    // Leaves no retained set, so that the next page waits for a store.
    Q_INVOKABLE bool reset();
    Q_INVOKABLE int requestCount() const;
    // The wall names of request `index`.
    Q_INVOKABLE QStringList requestNames(int index) const;

private:
    std::unique_ptr<TestPeers::FakeObstacleStore> _store;
};
