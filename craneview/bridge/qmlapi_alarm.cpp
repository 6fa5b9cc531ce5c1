/*
 * Turns alarm reports, which are arrays of JSON objects, into alarm text, voice signals and tower
 * display bands. alarmInit fills the type, source and kind maps that every later compose call
 * reads, so it has to run before any report is parsed. For each element, its level picks one voice
 * signal and one band setter. showAlarmElement sends a single element down the same path.
 */
#include "qmlapi.h"

#include "alarmtext.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAlarm, "craneview.alarm")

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
        // A non-object element is dropped on its own, and the rest of the array is still
        // processed.
        if (!elementValue.isObject()) {
            qCWarning(lcAlarm) << "alarm element is not an object, dropped:" << elementValue;
            continue;
        }
        const QJsonObject element = elementValue.toObject();
        const QString text = AlarmText::compose(element, typeMap, sourceMap, kindMap);
        const bool triggered = AlarmText::triggered(element);
        // An alarm that does not say what it is must not vanish: it is shown and spoken as
        // the gravest.
        const bool known = AlarmText::hasKind(element);
        if (!known)
            qCWarning(lcAlarm).noquote()
                << "alarm element without kind, shown as a fault:"
                << QString::fromUtf8(QJsonDocument(element).toJson(QJsonDocument::Compact));
        const int level = known ? AlarmText::level(element) : AlarmText::mostSevereLevel;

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

        // A known element without a "level" key is still voiced at whatever level AlarmText::level
        // gives it, but it never reaches a display band. An element without a kind always reaches
        // the band for the gravest level.
        if (known && !element.contains(QLatin1String("level")))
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

void QmlApi::showAlarmElement(const QJsonObject &element)
{
    // The element is wrapped in a one-element array so that a lone alarm goes through exactly the
    // same parsing as a report.
    QJsonValue elements = QJsonArray{element};
    cmdParseAlarm(elements);
}

void QmlApi::standAlarmVoices(bool status)
{
    emit standAlarmSignal(status);
}

void QmlApi::setVoiceEnlarge(double enlarge)
{
    emit voiceEnlargeSignal(enlarge);
    storeSetting(QStringLiteral("voice"), QStringLiteral("enlarge"), enlarge);
}
