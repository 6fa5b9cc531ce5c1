/*
 * Turns the history screen's query commands into GetHistory requests and passes the store's
 * answers back as rows. A four-field command starts a query and keeps its type, range and page
 * size. "previous" and "next" then page through that query, with startTimeList used as a stack of
 * earlier page starts. recvUIQueryCommand stamps each request with the current time and emits it
 * for "QueryHistory". recvQueryDBData forwards whatever rows answerRows yields.
 */
#include "queryapi.h"

#include "historylog.h"

#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

#include <cmath>
#include <limits>

namespace {

// A command field as a number; a field that is not one counts as 0. Whole numbers beyond what
// a JSON number holds exactly count as 0 too.
qint64 numberField(const QString &field)
{
    // 2^53 is the limit up to which a double holds every whole number, so the numbers put into the
    // request stay exact. A field such as "12.9" fails toLongLong and is cut to 12 by the double
    // path.
    constexpr qint64 exact = qint64(1) << 53;
    bool ok = false;
    const qint64 whole = field.trimmed().toLongLong(&ok);
    if (ok)
        return whole >= -exact && whole <= exact ? whole : 0;
    const double value = field.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || std::fabs(value) > double(exact))
        return 0;
    return qint64(value);
}

int countField(const QString &field)
{
    const qint64 value = numberField(field);
    // A count that does not fit an int becomes 0 rather than wrapping.
    return value >= std::numeric_limits<int>::min() && value <= std::numeric_limits<int>::max()
               ? int(value)
               : 0;
}

} // namespace

QueryAPI::QueryAPI(QObject *parent)
    : QObject(nullptr)
{
    Q_UNUSED(parent)
}

QVector<QString> QueryAPI::queryCurrentData(QString text)
{
    Q_UNUSED(text)
    return {};
}

std::optional<QVector<QString>> QueryAPI::answerRows(const QString &text)
{
    return queryCurrentData(text);
}

std::optional<QString> QueryAPI::requestFor(const QString &cmd, qint64 now)
{
    timeT = now;
    const QStringList fields = cmd.split(QLatin1Char('|'));

    QJsonObject params;
    // Example: "A|1000|2000|50" gives type A, begin 1000, end 2000 and max 50, and clears the
    // saved page starts of any earlier query.
    if (fields.size() == 4) {
        startTimeList.clear();
        sendDataType = fields.at(0);
        queryBegin = numberField(fields.at(1));
        upPageStartTime = queryBegin;
        queryEnd = numberField(fields.at(2));
        queryMax = countField(fields.at(3));
        params.insert(QStringLiteral("begin"), double(queryBegin));
    } else if (cmd == QLatin1String("previous") && !startTimeList.isEmpty()) {
        // The last saved start is popped, so repeated "previous" commands walk back one page at a
        // time.
        upPageStartTime = startTimeList.takeLast();
        params.insert(QStringLiteral("begin"), double(upPageStartTime));
    } else if (cmd == QLatin1String("next") && currentStartTime >= 1) {
        // The current start is saved for "previous", and the next page begins one past the current
        // page's end.
        startTimeList.append(currentStartTime);
        params.insert(QStringLiteral("begin"), double(currentEndTime + 1));
    } else {
        // Any other text, including "previous" with no saved start or "next" while
        // currentStartTime is below 1, yields no request.
        return std::nullopt;
    }
    params.insert(QStringLiteral("type"), sendDataType);
    params.insert(QStringLiteral("end"), double(queryEnd));
    // End, type and max come from the last four-field command, so paging keeps the same range and
    // page size.
    params.insert(QStringLiteral("max"), queryMax);

    const QJsonObject request{{QStringLiteral("version"), QStringLiteral("0.1.0")},
                              {QStringLiteral("timestamp"), double(timeT)},
                              {QStringLiteral("command"), QStringLiteral("GetHistory")},
                              {QStringLiteral("params"), params}};
    // The request is emitted in compact form as a single line of text.
    return QString::fromUtf8(QJsonDocument(request).toJson(QJsonDocument::Compact));
}

void QueryAPI::recvUIQueryCommand(QString cmd)
{
    const std::optional<QString> request = requestFor(cmd, QDateTime::currentMSecsSinceEpoch());
    if (!request) {
        qCDebug(lcHistory) << "qurey command:" << cmd << "asks for nothing now";
        return;
    }
    emit sendQueryCommandSignal(QStringLiteral("QueryHistory"), *request);
    qCDebug(lcHistory) << "qurey command:" << *request;
}

void QueryAPI::recvQueryDBData(QString text)
{
    const std::optional<QVector<QString>> rows = answerRows(text);
    if (rows)
        emit recvQueryDataSignal(*rows);
}

void QueryAPI::recvUILanguage(QString lang)
{
    c_language = lang;
}
