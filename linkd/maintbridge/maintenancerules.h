#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QVector>

#include <optional>

// The rules of the maintenance bridge, free of any bus connection: topic names, the class of
// a received message, the platform command table and the reports the bridge builds.
namespace Maintenance {

// Fixed first levels of the device's maintenance topics.
QString topicPrefix();

// The device's four maintenance topics; all empty until a device id usable as a topic level
// is known.
struct Topics
{
    QString request;
    QString response;
    QString reply;
    QString demand;

    bool isEmpty() const { return reply.isEmpty(); }
    static Topics forDevice(const QString &deviceId);
};

// "Response" or "Demand" for the platform's command topics, otherwise the topic itself.
QString classifyMessage(const QString &topic);
// The payload as UTF-8 text, cut at the first NUL byte.
QString payloadText(const QByteArray &payload);

// The device id of a "Local/DUID" report: "duid"."value", empty when unreadable; nothing when
// the text is refused as JSON. The readers here log a refused text by its topic and length,
// never its content.
std::optional<QString> deviceIdFromReport(const QString &payload);

// What the bridge does with one platform command.
enum class CommandKind {
    Ignored,        // not a JSON object, no "command" or a command outside the table
    Debug,          // debug-mode step
    Version,        // newest-version order for the updater
    HistoryVersion, // historic-version order for the updater
    Relay,          // payload relayed unchanged to `localTopic`
    CameraSettings, // camera values stored, payload relayed to "Local/Camera"
    CameraControl   // payload relayed to "Local/Camera/Contrl", then the maintenance alarm
};

struct RemoteCommand
{
    CommandKind kind = CommandKind::Ignored;
    QString command;
    QString localTopic;
    QJsonObject object;
};

// A command received on the platform `topic`.
RemoteCommand parseRemoteCommand(const QString &topic, const QString &payload);

// The local topic the command table gives for a command text; empty outside the table and
// for the commands that are not relayed.
QString localTopicForCommand(const QString &command);

// The two debug-mode flags and what one "debug" command asks of the timers.
struct DebugFlags
{
    bool start = false;
    bool resume = false; // "continue"

    bool open() const { return start || resume; }
};

struct DebugStep
{
    bool handled = false;    // the member was an array
    int replays = 0;         // configuration replays asked for, in order
    bool finishSeen = false; // a "finish" stops the debug timer
};

// Applies the "debug" member of a platform command to the flags.
DebugStep applyDebugCommand(const QJsonValue &value, DebugFlags &flags);

// Hook-camera position values set by the platform.
struct CameraValues
{
    double h50 = 0;
    double h100 = 0;
    double h150 = 0;
    double h200 = 0;
    double h250 = 0;
    double h300 = 0;
    double x = 0;
    double topH = 10.0;
};

// INI keys of the camera values in "autoFallowCalibration", in the order they are written.
QVector<QString> cameraValueKeys();
QVector<double> cameraValueList(const CameraValues &values);

// Takes the values of every "camerahoist" element of an array; false when the member is not
// an array or no element matched.
bool applyCameraSettings(const QJsonValue &value, CameraValues &values);

// The "triggered" states asked for by the "camerahoist" elements of a camera control, in
// order ("start" raises, "stop" clears); empty when the member is not an array.
QVector<bool> cameraControlRequests(const QJsonValue &value);

// Reports the bridge publishes (compact JSON).
QByteArray cameraReply(const CameraValues &values, qint64 timestamp);
QByteArray maintenanceAlarm(bool triggered, qint64 timestamp);
QByteArray heartbeat(const QString &screenStatus, qint64 timestamp);

// The screen program's own status ("online" or "offline") from a status report naming
// "KOSA" received on `topic`; nothing for any other text.
std::optional<QString> screenStatusFromReport(const QString &topic, const QString &payload);

} // namespace Maintenance
