#include "jsontemplate.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace JsonTemplate {

QString escaped(const QString &text)
{
    // The compact form of ["text"] is [" + escaped text + "]; strip the four framing bytes.
    const QByteArray json = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(json.mid(2, json.size() - 4));
}

QString fill(const QString &pattern, qint64 timestamp, const QStringList &texts)
{
    QStringList values{QString::number(timestamp)};
    for (const QString &text : texts)
        values.append(escaped(text));

    // One pass over the pattern, so a "%2" inside an inserted text stays as it is.
    QString result;
    result.reserve(pattern.size() + 64);
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('%') && i + 1 < pattern.size() && pattern.at(i + 1).isDigit()) {
            const int index = pattern.at(i + 1).digitValue() - 1;
            if (index >= 0 && index < values.size()) {
                result += values.at(index);
                ++i;
                continue;
            }
        }
        result += c;
    }
    return result;
}

} // namespace JsonTemplate
