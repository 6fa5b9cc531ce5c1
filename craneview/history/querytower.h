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
    // A store text as a field value: a "|" would start a new field.
    QString fieldText(const QString &text) const;
    QString translated(const QMap<QString, QString> &map, const QString &text) const;

    QVector<QString> tempStringList;
    QString tempString;
    QString temptimestampStr;
    QMap<QString, QString> typeMap;
    QMap<QString, QString> sourceMap;
    QMap<QString, QString> kindMap;
    QMap<QString, QString> enMap;
};
