/*
 * Switches the screen language: the constructor registers the object with the QML root context,
 * and requestChangedLanguage loads a file into its translator, installs it and emits
 * strTagChanged. Bindings that append strTag then re-evaluate and pick up the new translations.
 */
#include "clanguage.h"

#include <QCoreApplication>
#include <QDebug>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTranslator>

CLanguage::CLanguage(QQmlEngine *engine, QObject *parent)
    : QObject(parent)
    , m_pRoot(engine)
    , m_tran(new QTranslator(this))
{
    m_pRoot->rootContext()->setContextProperty(QStringLiteral("myLanguage"), this);
}

QString CLanguage::translationFile(LANGUAGE_TYPE type)
{
    return type == LANGUAGE_CH ? QStringLiteral("language_ch.ts") : QStringLiteral("en.ts");
}

void CLanguage::requestChangedLanguage(LANGUAGE_TYPE type)
{
    const QString file = translationFile(type);
    // An empty translator leaves every text as written, which is still a usable screen.
    if (!m_tran->load(file))
        qWarning() << "language file not loaded, texts stay as written:" << file;
    // The translator is installed and the signal is emitted even when loading failed, so the
    // screen still refreshes.
    QCoreApplication::installTranslator(m_tran);
    emit strTagChanged();
}
