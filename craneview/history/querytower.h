#pragma once

#include "queryapi.h"

#include <QJsonValue>
#include <QMap>

// The crane's history decoder: checks each answer of the history store and turns its data or
// alarm records into display rows, fields "key:value" joined by "|". Alarm words are put into
// Chinese (or English) with the history page's own vocabulary, which is not the live alarm
// lines' one. Lives on the GUI thread.
class QueryTower : public QueryAPI
{
    Q_OBJECT

public:
    // Answers above this size are refused: decoding runs on the GUI thread, where the alarms
    // are shown. About forty full pages.
    static constexpr int maximumAnswerBytes = 256 * 1024;
    // The size bounds the bytes, not the work: an answer never gives more rows than the page
    // asked for (queryMax), and no record more entries or a cell more characters than these.
    // A record is one crane at one moment: one tower, at most eight trolleys (three main,
    // three auxiliary, front and rear) with their hooks and a work-cycle counter per counted
    // part; or one element per alarm that changed at that moment, of some fifty alarm words.
    // The longest real cell is an English alarm name (26 characters) or a 13-digit time.
    static constexpr int maximumEntriesPerRecord = 64;
    static constexpr int maximumCellLength = 64;

    explicit QueryTower(QObject *parent = nullptr);

    QVector<QString> queryCurrentData(QString text) override;

    // Rows of one answer's "result"; sets the page on screen.
    QVector<QString> queryAnalyse(QJsonValue result);
    // Append the parts of one data row to tempString.
    void analyseGeneric(QJsonValue generic);
    void analyseTower(QJsonValue tower);
    void analyseGantry(QJsonValue gantry);
    void analyseHoist(QJsonValue hoist);
    void analyseWorkcycle(QJsonValue workcycle);
    // Appends one row per entry of an alarm record to tempStringList.
    void analyseAlarm(QJsonValue alarm);

    QString transformLevel(const int &level);
    QString transformTraggerd(const bool &triggered);

    void alarmInit();
    void alramEnInit();

protected:
    std::optional<QVector<QString>> answerRows(const QString &text) override;

private:
    // What an answer left out, for its one log line.
    struct LeftOut
    {
        int records = 0;
        int entries = 0;
        int cells = 0;
    };

    // A store text as a field value: a "|" would start a new field; a text past the cell
    // bound is cut.
    QString fieldText(const QString &text);
    // A number as a field value; one that prints past the cell bound reads as missing.
    QString numberText(const QJsonValue &value, int decimals, double scale = 1.0);
    // Takes one entry of the record being read from its allowance; false when it is spent.
    bool takeEntry();
    // Whether the record's rows still fit on the page: a record is shown whole or not at all,
    // but for a first record larger than the page.
    bool pageHasRoomFor(const QJsonObject &record) const;
    void logAnswer(int rows) const;
    QString translated(const QMap<QString, QString> &map, const QString &text) const;

    QVector<QString> tempStringList;
    QString tempString;
    QString temptimestampStr;
    QMap<QString, QString> typeMap;
    QMap<QString, QString> sourceMap;
    QMap<QString, QString> kindMap;
    QMap<QString, QString> enMap;

    // The answer being read: its page size, the entries its record may still give, and what it
    // left out.
    int pageRows = 0;
    int entriesLeft = 0;
    LeftOut leftOut;
};
