#pragma once

#include <QString>

// Readers for the EC20's answers. Each takes the raw reply (echo included) or the value that
// a key search found, and never fails loudly: an unusable answer gives the neutral result.
namespace AtReply {

// The text after the first occurrence of `key` up to the next CR LF, trimmed; empty when the
// reply is too short, lacks the key or a CR LF, or holds the key only in another letter case.
QString keyValue(const QString &reply, const QString &key);

// 0 to 5 from the rssi of AT+CSQ / AT+CCSQ (99 and anything outside 0..31: no measurement).
int signalLevelFromRssi(int rssi);
// Level from a "+CSQ:" value such as "18,99"; 0 unless it has exactly two fields.
int signalLevelFromValue(const QString &value);

struct SysInfo
{
    int service = 0;
    int sysMode = 0;
    int simValid = 0;
};
// "^SYSINFO:" value "srv_status,srv_domain,roam_status,sys_mode,sim_state[,...]".
SysInfo parseSysInfo(const QString &value);

enum OperatorClass { NoOperator = 0, ChinaMobile = 1, ChinaUnicom = 2, ChinaTelecom = 3 };
int operatorClassFromCode(int code);
// "cmnet", "uinnet", "ctnet"; empty for class 0.
QString accessPointName(int operatorClass);

struct CopsResult
{
    bool usable = true; // false for an operator the dialer must not dial
    int operatorClass = NoOperator;
};
// "+COPS:" value such as `0,2,"46001",7`. Without exactly four fields the answer is taken
// as usable with class 0.
CopsResult parseCops(const QString &value);

// AT+CIMI: the 15 characters from the first "460"; empty when absent.
QString imsiFromReply(const QString &reply);
// AT+QCCID: the 22 characters after "QCCID:", trimmed; empty when absent.
QString iccidFromReply(const QString &reply);
// AT+CGMI / AT+CGMM: the first line that is neither the echo, nor "OK", nor an error.
QString firstInfoLine(const QString &reply);

struct GpsFix
{
    bool answered = false; // the reply holds the "+QGPSLOC:" answer
    bool usable = false;   // latitude and longitude both away from 0
    double latitude = 0;
    double longitude = 0;
};
// AT+QGPSLOC=2: "+QGPSLOC: utc,latitude,longitude,hdop,altitude,fix,cog,spkm,spkn,date,nsat".
GpsFix parseGpsLocation(const QString &reply);

// AT+CFUN=1,1 and the like: true when a line of the reply starts with "OK".
bool isOkReply(const QString &reply);

} // namespace AtReply
