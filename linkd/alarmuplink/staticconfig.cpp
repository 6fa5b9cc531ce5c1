/*
 * Turns the text of the limit-settings file into a StaticConfig by reading each field under its
 * own key from one JSON object. A key that is missing or holds the wrong JSON type leaves its
 * field at 0 or empty, so a bad or partial file still gives a complete value.
 */
#include "staticconfig.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

StaticConfig parseStaticConfig(const QByteArray &text, QString *error)
{
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
    QJsonObject object;
    // Valid JSON that is not an object, such as "[1]", parses with NoError, hence the second
    // message. Either way the object stays empty and every field below reads as its default.
    if (document.isObject())
        object = document.object();
    else if (error)
        *error = parseError.error != QJsonParseError::NoError ? parseError.errorString()
                                                              : QStringLiteral("not an object");

    // toInt gives 0 for a number sent as text: "Boom": "12" reads as 0, while "Boom": 12 reads as
    // 12.
    const auto integer = [&object](const char *key) {
        return object.value(QLatin1String(key)).toInt();
    };
    const auto text_ = [&object](const char *key) {
        return object.value(QLatin1String(key)).toString();
    };

    StaticConfig config;
    config.Boom = integer("Boom");
    config.Rate = integer("Rate");
    config.HookUpStop = text_("HookUpStop");
    config.HookUpSlow = text_("HookUpSlow");
    config.HookDownStop = text_("HookDownStop");
    config.HookDownSlow = text_("HookDownSlow");
    config.TrolleyOutStop = text_("TrolleyOutStop");
    config.TrolleyOutSlow = text_("TrolleyOutSlow");
    config.TrolleyInSlow = text_("TrolleyInSlow");
    config.TrolleyInStop = text_("TrolleyInStop");
    config.SlewingLeftStop = text_("SlewingLeftStop");
    config.SlewingLeftSlow = text_("SlewingLeftSlow");
    config.SlewingRightSlow = text_("SlewingRightSlow");
    config.SlewingRightStop = text_("SlewingRightStop");
    config.BMaxLoadMaxRange = text_("BMaxLoadMaxRange");
    config.BMaxRangeMaxLoad = text_("BMaxRangeMaxLoad");
    config.BMaxLoad = text_("BMaxLoad");
    config.Type = integer("Type");
    config.AbsoluteHeight = integer("AbsoluteHeight");
    config.RelativeHeight = integer("RelativeHeight");
    config.Number_PowerOn = integer("Number_PowerOn");
    return config;
}
