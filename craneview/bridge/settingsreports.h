#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>
#include <QVector>

#include <optional>

// The settings keepers' reports turned into the text lists the settings screens show (items
// of a key or value, "|" and a value; "nan" for a number that is missing or not a number) and
// into the values the rest of the bridge keeps.
namespace SettingsReports {

// One "general" element of a "Workset" report.
struct WorksetElement
{
    QVector<QString> items;            // "armlen|50.00", "sectionnum|10", "type|cusp", ...
    std::optional<double> jibLength;   // "armlen"
    std::optional<double> towerHeight; // fristsection + sectionhigh x sectionnum
    std::optional<QString> craneType;  // "type"
    std::optional<QString> cameraType; // "cameratype"
    std::optional<QString> heightZero; // "heightzero", only when it is a text
};

// The elements whose "object" contains "general", in report order.
QVector<WorksetElement> workset(const QJsonValue &value);

// The crane type the screens name: "平头" (flat top), "尖头" (peaked) or "动臂" (luffing);
// `current` when the report's text is none of them.
QString craneTypeName(const QString &type, const QString &current);

// The point lists of the five calibrated sensors.
struct CalibrationLists
{
    QVector<QString> weight;   // "weight@analog"
    QVector<QString> height;   // "height@encoder"
    QVector<QString> rotation; // "rotation@encoder"
    QVector<QString> travel;   // "travel@encoder"
    QVector<QString> angle;    // "angle@encoder"
};
CalibrationLists calibration(const QJsonValue &value);

// The nine drive time parameters in screen order.
QVector<QString> timeDelays(const QJsonValue &value);

// The alarm limits: alarm name (up to its first ":") and limit, one item per condition; the
// single error item when the report holds none.
QVector<QString> thresholds(const QJsonValue &value);
extern const char *const noThresholdItem;

// Five masks (true: masked) per element, in the order hoist, travel, rotation, weight,
// collide.
QVector<bool> screenMasks(const QJsonValue &value);

// The hook-camera mount of one "Generic" element that has a "type".
struct CameraMount
{
    QString position;
    double compensatorX;
    double compensatorY;
    double compensatorZ;
    double enlargement; // 1.0 when the report has none
    QVector<QString> items;
};
QVector<CameraMount> cameraMounts(const QJsonValue &value);

// The seven crane-rate values of a stored crane-rate upload, with three decimals, joined by
// "|" in the file's order; empty when the text is no such upload.
QString craneRateValues(const QByteArray &text);

} // namespace SettingsReports
