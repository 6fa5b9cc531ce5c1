#include "qmlapi.h"

#include "alarmtext.h"

#include <QJsonArray>
#include <QJsonObject>

// Alarm reports: each element becomes an alarm text for its display band and, by level, a
// repeating or a single voice prompt.

void QmlApi::alarmInit()
{
    AlarmText::fill(typeMap, sourceMap, kindMap);
}

void QmlApi::cmdParseAlarm(QJsonValue &value)
{
    const QJsonArray elements = value.toArray();
    for (const QJsonValue &elementValue : elements) {
        const QJsonObject element = elementValue.toObject();
        const QString text = AlarmText::compose(element, typeMap, sourceMap, kindMap);
        const bool triggered = AlarmText::triggered(element);
        const int level = AlarmText::level(element);

        switch (AlarmText::voiceOf(level, triggered)) {
        case AlarmText::Voice::Repeating:
            emit playAlarmSignal(text, triggered);
            break;
        case AlarmText::Voice::Single:
            emit playAlarmSingleSignal(text);
            break;
        case AlarmText::Voice::None:
            break;
        }

        if (!element.contains(QLatin1String("level")))
            continue;
        switch (AlarmText::bandOf(level)) {
        case AlarmText::Band::Fault:
            settowerFault(text);
            break;
        case AlarmText::Band::Violation:
            settowerViolation(text);
            break;
        case AlarmText::Band::Alarm:
            settowerAlarm(text);
            break;
        case AlarmText::Band::Reminder:
            settowerRemind(text);
            break;
        case AlarmText::Band::Record:
            settowerRecord(text);
            break;
        }
    }
}

void QmlApi::standAlarmVoices(bool status)
{
    emit standAlarmSignal(status);
}

void QmlApi::setVoiceEnlarge(double enlarge)
{
    emit voiceEnlargeSignal(enlarge);
    writeConfig(QStringLiteral("voice"), QStringLiteral("enlarge"), enlarge);
}
