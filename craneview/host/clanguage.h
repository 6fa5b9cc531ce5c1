#pragma once

#include <QObject>
#include <QString>

class QQmlEngine;
class QTranslator;

// Language switcher for the user interface. Constructed with the QML engine it offers itself
// to QML as "myLanguage"; a change of language loads the chosen translation into its
// translator, installs it in the application and tells the bindings on `strTag` to
// re-evaluate. The program constructs none, so the screens stay in Chinese.
class CLanguage : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString strTag READ strTag NOTIFY strTagChanged)

public:
    enum LANGUAGE_TYPE { LANGUAGE_CH = 0, LANGUAGE_EN = 1, LANHUAGE_NUM = 2 };
    Q_ENUM(LANGUAGE_TYPE)

    explicit CLanguage(QQmlEngine *engine, QObject *parent = nullptr);

    // Always empty: appended to translated texts only so they re-evaluate on a change.
    QString strTag() const { return QString(); }

    // The translation file of a language: "language_ch.ts" for Chinese, "en.ts" otherwise.
    static QString translationFile(LANGUAGE_TYPE type);

    Q_INVOKABLE void requestChangedLanguage(LANGUAGE_TYPE type);

signals:
    void strTagChanged();

private:
    QQmlEngine *m_pRoot;
    QTranslator *m_tran;
};
