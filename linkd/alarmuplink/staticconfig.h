#pragma once

#include <QByteArray>
#include <QString>

// The copy of the crane's limit settings kept in "ConfigureStatic.txt". It is loaded at
// start-up for completeness; no rule and no report reads it, and this program never writes it.
struct StaticConfig
{
    int Boom = 0;
    int Rate = 0;
    QString HookUpStop, HookUpSlow, HookDownStop, HookDownSlow;
    QString TrolleyOutStop, TrolleyOutSlow, TrolleyInSlow, TrolleyInStop;
    QString SlewingLeftStop, SlewingLeftSlow, SlewingRightSlow, SlewingRightStop;
    QString BMaxLoadMaxRange, BMaxRangeMaxLoad, BMaxLoad;
    int Type = 0;
    int AbsoluteHeight = 0;
    int RelativeHeight = 0;
    int Number_PowerOn = 0;
};

// Reads the file text. Text that is not a JSON object is reported in `error` and gives the
// defaults (0 and empty texts); limit values that are not strings read as empty.
StaticConfig parseStaticConfig(const QByteArray &text, QString *error = nullptr);
