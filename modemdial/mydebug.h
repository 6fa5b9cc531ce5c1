#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// The program's log: every line goes to "dialoxu_log.txt" (restarted once it passes
// 100 KiB), to standard output and, through deliverMsgSignal, to listeners in the thread of
// the one Mydebug object.
class Mydebug : public QObject
{
    Q_OBJECT
public:
    static constexpr const char *fileName = "dialoxu_log.txt";
    static constexpr qint64 sizeLimit = 102400;

    explicit Mydebug(QObject *parent = nullptr);
    ~Mydebug() override;

    static void myMessageOutput(QtMsgType type, const QMessageLogContext &context,
                                const QString &message);

    static Mydebug *mydebug;

signals:
    void deliverMsgSignal(QString msg);
    void deliverMsgStaticSignal(QString msg);

public slots:
    void deliverMsgStaticSlot(QString msg);
};
