/*
 * Each Value factory fixes, when it is made, both the text that goes into a place and whether it
 * is valid. fill therefore only checks validity and then copies fillings verbatim while scanning
 * the pattern once.
 */
#include "jsontemplate.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>

#include <cmath>
#include <utility>

namespace JsonTemplate {

namespace {
bool isPlaceDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}
} // namespace

Value::Value(QString filling, bool valid)
    : m_filling(std::move(filling))
    , m_valid(valid)
{}

Value Value::text(const QString &text)
{
    return Value(escaped(text), true);
}

Value Value::number(const QString &written)
{
    // Qt reads "nan" and "inf" as numbers; neither is JSON.
    bool ok = false;
    const double value = written.toDouble(&ok);
    // The text is read in Qt's C-locale form. number(double) then refuses NaN and infinities, so
    // "nan" still ends up invalid.
    if (!ok)
        return Value(QString(), false);
    return number(value);
}

Value Value::number(double value)
{
    return number(value, 'g', QLocale::FloatingPointShortest);
}

Value Value::number(double value, char format, int precision)
{
    if (!std::isfinite(value))
        return Value(QString(), false);
    return Value(QString::number(value, format, precision), true);
}

Value Value::integer(qint64 value)
{
    return Value(QString::number(value), true);
}

Value Value::boolean(bool value)
{
    return Value(value ? QStringLiteral("true") : QStringLiteral("false"), true);
}

Value Value::json(const QString &json)
{
    return Value(json, true);
}

QString escaped(const QString &text)
{
    // The compact form of ["text"] is [" + escaped text + "]; strip the four framing bytes.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Example: a"b becomes ["a\"b"], and mid(2, size - 4) keeps a\"b.
    return QString::fromUtf8(json.mid(2, json.size() - 4));
}

std::optional<QString> fill(const QString &pattern, const QVector<Value> &values)
{
    for (const Value &value : values) {
        if (!value.isValid())
            return std::nullopt;
    }

    QString result;
    result.reserve(pattern.size() + 64 * values.size());
    const int size = pattern.size();
    int i = 0;
    while (i < size) {
        const QChar c = pattern.at(i);
        int end = i + 1;
        if (c == QLatin1Char('%')) {
            while (end < size && isPlaceDigit(pattern.at(end)))
                ++end;
        }
        // A "%" not followed by a digit is copied as one ordinary character.
        if (end > i + 1) {
            // All the digits name the place: "%10" is the tenth value, not %1 and "0".
            bool ok = false;
            const int index = pattern.midRef(i + 1, end - i - 1).toInt(&ok) - 1;
            // A place out of range stays literal. With two values, "%0" and "%12" are copied as
            // written, and so is a number too long for toInt.
            if (ok && index >= 0 && index < values.size()) {
                result += values.at(index).filling();
                i = end;
                continue;
            }
            result += pattern.midRef(i, end - i);
            i = end;
            continue;
        }
        result += c;
        ++i;
    }
    return result;
}

QString fill(const QString &pattern, qint64 timestamp, const QStringList &texts)
{
    QVector<Value> values{Value::integer(timestamp)};
    // The texts take places %2 onward, one per text in order.
    values.reserve(texts.size() + 1);
    for (const QString &text : texts)
        values.append(Value::text(text));
    // Texts and an integer are always valid.
    return *fill(pattern, values);
}

} // namespace JsonTemplate
