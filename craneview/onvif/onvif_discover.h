#pragma once

// ONVIF client of the hook (PTZ) camera: finds it by WS-Discovery and moves it through the
// ONVIF PTZ service. Plain functions that block the calling thread until the camera answered
// or a time-out passed; they return 0 on success and -1 (or a SOAP error code for a
// discovery) on failure, and print their diagnostics on standard output.
//
// `addressPrefix` is always "http://" followed by the camera's LAN address as configured
// ("192.168.1.64", or "host:port"). Only devices whose service address has exactly that host
// (and port, when one is configured) are kept and moved.
//
// The table of discovered devices is shared by the scan, the manual moves and the
// auto-follow; one mutex guards it, held by a discovery for its whole run and by a move from
// the device lookup to the end of its request.

#include "ptzcommand.h"

#include <atomic>
#include <string>
#include <vector>

struct Uri
{
    int type; // 1 when the device's first media profile has a PTZ configuration
    char uri_host_code[256];
    char uri_character_code[256];
    char uri_third_code[256];
};

struct CurrentUri
{
    int devNum;
    Uri PTZ0;
    Uri PTZ1;
    Uri PTZ2;
    Uri PTZ3;
    Uri PTZ4;
    Uri PTZ5;
    Uri PTZ6;
    Uri PTZ7;
    Uri PTZ8;
    Uri PTZ9;
};

// Replaces the device table by the cameras that answer a probe within the time-out, counted
// from the probe however many answers arrive. 0 when at least one matching camera answered;
// otherwise the SOAP error code of the failed send or receive, or -1 when no SOAP context
// could be made.
int ONVIF_ClientDiscovery(const char *addressPrefix);

// Forgets every discovered device; 0.
int ONVIF_DelateSoap();

// Starts a continuous move by a PtzCommand code at `speed` (code 175 or an unknown code stops).
int ONVIF_ClientContinuousMovePTZStart(const char *addressPrefix, int command, float speed);

// Moves to pan, tilt (-1..1) and zoom (0..1) in the ONVIF generic spaces at full speed.
int ONVIF_ClientAbsoluteMovePTZ(const char *addressPrefix, float pan, float tilt, float zoom);

// Moves by one step of a PtzCommand code (steps of 1.0 or more are taken as 0.99999).
int ONVIF_ClientRelativeMovePTZ(const char *addressPrefix, int command, float step);

// Fills the stream addresses of the first three profiles of each discovered device (up to
// ten); 0, or -1 when a device's capabilities could not be read.
int ONVIF_ClientGetUri(CurrentUri *currentUri);

namespace Onvif {

// Service addresses of the discovered devices, in discovery order.
std::vector<std::string> discoveredDevices();

// Time-outs and pauses of the client. The defaults are the field values; tests shorten them.
struct Timing
{
    int discoveryReceiveTimeoutMs = 5000; // a discovery ends this long after its probe
    int answerPauseMs = 1000;             // pause after each camera stored
    int requestTimeoutSeconds = 5;        // send, receive and connect time-out of a request
};

Timing timing();
void setTiming(const Timing &timing);

// ONVIF_ClientDiscovery that ends early, with the devices found so far, once `cancelled` is
// set (from any thread): the scan of a program or bridge that is ending.
int discover(const char *addressPrefix, const std::atomic<bool> &cancelled);

} // namespace Onvif
