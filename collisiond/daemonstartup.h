#pragma once

class AliveReport;
class JCJJ;
class LocalData;
class MqttThread;
class Radio;
class VoiceAlarm;

// The daemon's long-lived workers. They are created once, live in the main thread (so every
// connection between them delivers directly and one message is handled to its end before the
// next) and are never deleted.
struct DaemonWorkers
{
    MqttThread *platformLink = nullptr;
    LocalData *localLink = nullptr;
    JCJJ *collisionEngine = nullptr;
    Radio *radioLink = nullptr;         // created and wired; its thread is not started
    VoiceAlarm *voicePrompts = nullptr; // its thread idles: nothing feeds it yet
    AliveReport *aliveReport = nullptr;
};

// Creates and wires the workers and starts their threads. The engine's neighbour file is read
// before any link can deliver a neighbour.
DaemonWorkers startDaemonWorkers();

// A timer interval from the environment (milliseconds), else the default.
int intervalFromEnvironment(const char *name, int defaultMs);
