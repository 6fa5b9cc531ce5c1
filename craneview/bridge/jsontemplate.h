#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include <optional>

// Fills the fixed JSON texts that peers depend on. A template names its places %1, %2, ...
// (any number of digits); each place is filled once, in one pass, so a "%2" inside an
// inserted value stays as it is. Text values are escaped for a JSON string, so an argument can
// never end its string early or add keys; number values are checked before they are written.
namespace JsonTemplate {

// One value for a place of a template.
class Value
{
public:
    // The content of a JSON string (the template supplies the quotes).
    static Value text(const QString &text);
    // A number as the user or a screen wrote it: taken when it reads as a finite number, and
    // written in its shortest round-trip form ("12.5" stays, "5." becomes 5, "1.000" becomes 1).
    static Value number(const QString &written);
    // A finite number in its shortest round-trip form.
    static Value number(double value);
    // A finite number in a fixed format: 'g' with 6 digits is printf's "%g", 'f' with 2 is
    // "%.2f".
    static Value number(double value, char format, int precision);
    static Value integer(qint64 value);
    static Value boolean(bool value);
    // A JSON fragment that another fill has made (for example a list of filled points); taken
    // unchanged.
    static Value json(const QString &json);

    // False for a number that is not finite or a text that does not read as one.
    bool isValid() const { return m_valid; }
    // The text that goes into the place.
    const QString &filling() const { return m_filling; }

private:
    Value(QString filling, bool valid);

    QString m_filling;
    bool m_valid = true;
};

QString escaped(const QString &text);

// Replaces %1 with values[0], %2 with values[1], ... A place without a value stays as written.
// Empty when any value is not valid: nothing half-filled ever leaves.
std::optional<QString> fill(const QString &pattern, const QVector<Value> &values);

// The texts-only form: %1 the timestamp as digits, then the escaped texts.
QString fill(const QString &pattern, qint64 timestamp, const QStringList &texts);

} // namespace JsonTemplate
