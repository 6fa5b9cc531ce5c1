#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// The latest live data as the alarm rules see it. The acquisition service reports doubles;
// the rules work on the values after they have been rounded to the stored text (or, for the
// load, to whole kilograms) and read back in single precision, so a rule at 21.46 m sees a
// travel of 21.456 m as reaching it.
struct JsonData
{
    // Stored forms, kept from report to report.
    QString wind;          // 1 decimal
    QString hight;         // 2 decimals
    QString travel;        // 2 decimals
    QString rotation;      // 1 decimal
    quint32 weight = 0;    // load times 1000, truncated; a negative load gives 0
    QString momentration;  // moment ratio in percent, 1 decimal
    QString moment;        // 2 decimals
    double horizontal = 0; // raw inclination of the last tower entry
    double vertical = 0;

    // The values the rules compare, recomputed after every report.
    float windValue = 0;
    float hightValue = 0;
    float travelValue = 0;
    float rotationValue = 0;
    float weightValue = 0;
    float horizontalValue = 0;
    float verticalValue = 0;
    float momentrationValue = 0;
    float momentValue = 0;
};

// Takes one "Local/Data" report into `data`. For every array level the last element wins; a
// level whose array is missing or empty leaves its fields as they were; a visited element's
// missing member reads as 0. The rule values are recomputed in every case.
void decodeLiveData(const QJsonObject &report, JsonData &data);

// Recomputes the nine rule values from the stored forms.
void recomputeRuleValues(JsonData &data);

// The platform topic prefix built from a "reginfo" report:
// "F/<type>/0/<company>/<department>/<project>/<vendor>/<owner>/0/". Nothing (logged) when an
// id is not usable as a topic level: a report on such a prefix would be a protocol error.
std::optional<QString> platformTopicPrefix(const QJsonObject &identityReport);

// The device id of a "Local/DUID" report ({"duid":{"value": ...}}); nothing (logged) when it
// is absent or not usable as a topic level.
std::optional<QString> deviceIdOf(const QJsonObject &deviceIdReport);
