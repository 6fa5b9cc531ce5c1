/*
 * Creates the daemon's workers, connects the signals that carry records, alarms and reports
 * between them, and starts their threads. Own-crane records flow from the local link to the
 * engine, and neighbour records flow from the platform link to the engine. The engine's alarms
 * return to the local link, and its vicinity reports go to both links. Stored neighbours and
 * standing alarms are read before any thread starts.
 */
#include "daemonstartup.h"

#include "alivereport.h"
#include "jcjj.h"
#include "localdata.h"
#include "mymqtt.h"
#include "uarttradio.h"
#include "voicealarm.h"

#include <QDebug>

// An unset variable gives the default silently. A set one that is not an integer, or is zero or
// negative, gives the default with a warning: "0" and "abc" both yield defaultMs.
int intervalFromEnvironment(const char *name, int defaultMs)
{
    bool ok = false;
    const int value = qEnvironmentVariableIntValue(name, &ok);
    if (!qEnvironmentVariableIsSet(name))
        return defaultMs;
    if (!ok || value <= 0) {
        qWarning() << name << "is not a positive number of milliseconds; using" << defaultMs;
        return defaultMs;
    }
    return value;
}

DaemonWorkers startDaemonWorkers()
{
    DaemonWorkers workers;
    workers.platformLink = new MqttThread;
    workers.localLink = new LocalData(ScreenEnds::windowFor(screenKeepAliveSeconds()));
    // The engine's ageing tick. A neighbour turns offline after onlineAgeLimit + 1 silent ticks,
    // so about ten seconds at the 1000 ms default.
    workers.collisionEngine = new JCJJ(intervalFromEnvironment("CRANE_COLLISION_TICK_MS", 1000));
    workers.radioLink = new Radio;
    workers.voicePrompts = new VoiceAlarm;
    workers.aliveReport = new AliveReport;

    MqttThread *platform = workers.platformLink;
    LocalData *local = workers.localLink;
    JCJJ *engine = workers.collisionEngine;

    QObject::connect(local, &LocalData::TopSignals, platform, &MqttThread::TopSlots);
    QObject::connect(platform, &MqttThread::CollideSignal, engine, &JCJJ::CollideSlots);
    QObject::connect(local, &LocalData::Localdatasignals, engine, &JCJJ::mylocal);
    QObject::connect(engine, &JCJJ::CollideMessageSignals, local, &LocalData::AlarmSlots);
    // Raised alarms are sent again whenever the local link connects or the screen reports online.
    QObject::connect(local, &LocalData::LocalLinkConnectedSignal, engine,
                     &JCJJ::republishRaisedAlarms);
    QObject::connect(local, &LocalData::ScreenOnlineSignal, engine, &JCJJ::republishRaisedAlarms);
    QObject::connect(engine, &JCJJ::VicinityAttributeSignals, local,
                     &LocalData::VicinityAttributeSlots);
    QObject::connect(engine, &JCJJ::VicinitytoVSignals, platform,
                     &MqttThread::VicinityAttributeSlots);
    // qOverload picks the two-argument forms (topic prefix, report) for the platform link and the
    // one-argument forms for the local link.
    QObject::connect(engine, qOverload<QString, QString>(&JCJJ::VicinityAttitudeSignals), platform,
                     &MqttThread::VicinityAttitudeSlots);
    QObject::connect(engine, qOverload<QString, QString>(&JCJJ::VicinityStatusSignals), platform,
                     &MqttThread::VicinityStatusSlots);
    QObject::connect(engine, qOverload<QString>(&JCJJ::VicinityAttitudeSignals), local,
                     &LocalData::VicinityAttitudeSlots);
    QObject::connect(engine, qOverload<QString>(&JCJJ::VicinityStatusSignals), local,
                     &LocalData::VicinityStatusSlots);
    QObject::connect(local, &LocalData::Radiosignals, workers.radioLink, &Radio::Radioslots);
    workers.aliveReport->reportThrough(local);
    workers.aliveReport->followAgeing([engine] { return engine->ageingTicks(); });

    // Both reads come before any start call, so the neighbour list and standing alarms are in
    // place before a link can deliver a record.
    engine->ConfigureStaticRead();
    local->readStandingAlarms();

    platform->start();
    engine->start();
    local->start();
    workers.voicePrompts->start();
    return workers;
}
