/*
 * Keeps one process-wide table of ONVIF device-service addresses, filled by a WS-Discovery probe,
 * and runs PTZ and stream-address requests against its entries. Discovery sends one multicast
 * probe and then collects ProbeMatches answers until a deadline, a cancel flag or sixteen entries.
 * From each answer it keeps only the first XAddrs address that matches the configured camera. Each
 * move goes through onDiscoveredDevice, which, under deviceMutex, looks up the camera, makes a
 * fresh SOAP context, reads capabilities and profiles, and hands the first profile token and the
 * PTZ address to a request lambda before destroying the context.
 */
#include "onvif_discover.h"

#include "onvifaddress.h"
#include "onvifsoap.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// WS-Addressing To and Action of the probe header; the probe goes to the WS-Discovery multicast
// group and port.
const char discoveryTo[] = "urn:schemas-xmlsoap-org:ws:2005:04:discovery";
const char probeAction[] = "http://schemas.xmlsoap.org/ws/2005/04/discovery/Probe";
const char discoveryEndpoint[] = "soap.udp://239.255.255.250:3702/";
const char probeTypes[] = "tdn:NetworkVideoTransmitter";
// Space URI sent with continuous-move velocities only; absolute and relative moves send no space.
const char velocitySpace[] = "http://www.onvif.org/ver10/tptz/PanTiltSpaces/VelocityGenericSpace";

// Discovery stops receiving once this many devices are stored.
constexpr std::size_t deviceSlots = 16;
// CurrentUri has exactly this many Uri records, PTZ0 to PTZ9.
constexpr std::size_t uriRecords = 10;

// The device table: service addresses of the discovered cameras. The mutex also serialises
// the requests, so a move never overlaps a discovery or another move.
std::mutex deviceMutex;
// Written only by discover and ONVIF_DelateSoap, and read by moves and ONVIF_ClientGetUri, always
// under deviceMutex.
std::vector<std::string> devices;

std::mutex timingMutex;
// Read through Onvif::timing, which returns a copy, so a running request keeps its values if
// setTiming runs meanwhile.
Onvif::Timing currentTiming;

// Capabilities and profile token of a device, read at the start of every request.
struct DeviceServices
{
    // Both fields point into data that the request's SOAP context deserialized, so they are used
    // only before destroyContext.
    tt__Capabilities *capabilities = nullptr;
    char *profileToken = nullptr;
};

// The last stored device that belongs to the configured camera, or null.
const std::string *deviceFor(const char *addressPrefix)
{
    // The scan runs to the end, so when several entries match, the last one wins.
    const std::string *found = nullptr;
    for (const std::string &device : devices) {
        if (Onvif::serviceAddressMatches(device, addressPrefix))
            found = &device;
    }
    return found;
}

// Runs one request on the configured camera: selects the device, opens a context, reads
// capabilities and profiles, then hands both to `request`. -1 when any step fails.
int onDiscoveredDevice(
    const char *addressPrefix, const char *what,
    const std::function<int(struct soap *, SOAP_ENV__Header *, const DeviceServices &)> &request)
{
    // A null prefix is refused before the lock is taken, so no context is made.
    if (!addressPrefix)
        return -1;
    // Held for the whole request, so a move waits for a running discovery, which keeps the lock
    // until its deadline plus at most one answer pause.
    std::lock_guard<std::mutex> lock(deviceMutex);
    const std::string *device = deviceFor(addressPrefix);
    if (!device) {
        std::printf("%s: no discovered camera at %s\n", what, addressPrefix);
        return -1;
    }

    SOAP_ENV__Header header;
    // A fresh context per request; To and Action stay unset because this is not a discovery.
    struct soap *soap =
        ONVIF_Initsoap(&header, nullptr, nullptr, Onvif::timing().requestTimeoutSeconds);
    if (!soap)
        return -1;
    int result = -1;
    DeviceServices services;
    // Capabilities come from the device-service address; profiles then come from the Media address
    // those capabilities name.
    services.capabilities = userCapabilities(soap, *device);
    if (!services.capabilities || soap->error) {
        std::printf("Capabilities filed!!\n");
    } else {
        const ProfileList profiles = userGetProfiles(soap, services.capabilities);
        if (profiles.count == 0 || soap->error) {
            std::printf("userGetProfiles filed!!\n");
        } else if (!services.capabilities->PTZ || !services.capabilities->PTZ->XAddr) {
            std::printf("%s: the camera names no PTZ service\n", what);
        } else {
            // Only the first profile's token is used; userGetProfiles returns a non-empty list
            // only when that token is set.
            services.profileToken = profiles.profiles[0].token;
            result = request(soap, &header, services);
        }
    }
    // Reached on every path after the context was made, whatever the result.
    Onvif::destroyContext(soap);
    return result;
}

// Allocated in the SOAP context, so it lives until destroyContext; a null space leaves the field
// null.
tt__Vector2D *vector2D(struct soap *soap, float x, float y, const char *space)
{
    tt__Vector2D *vector = soap_new_tt__Vector2D(soap);
    vector->x = x;
    vector->y = y;
    vector->space = space ? soap_strdup(soap, space) : nullptr;
    return vector;
}

tt__Vector1D *vector1D(struct soap *soap, float x)
{
    tt__Vector1D *vector = soap_new_tt__Vector1D(soap);
    vector->x = x;
    vector->space = nullptr;
    return vector;
}

void printMoveError(struct soap *soap)
{
    std::printf("soap error: %d--%d, %s, %s\n", __LINE__, soap->error, Onvif::faultCode(soap),
                Onvif::faultString(soap));
}

} // namespace

namespace Onvif {

std::vector<std::string> discoveredDevices()
{
    std::lock_guard<std::mutex> lock(deviceMutex);
    // Returns a copy taken under the lock, so callers may read it while discoveries run.
    return devices;
}

Timing timing()
{
    std::lock_guard<std::mutex> lock(timingMutex);
    return currentTiming;
}

void setTiming(const Timing &timing)
{
    std::lock_guard<std::mutex> lock(timingMutex);
    currentTiming = timing;
}

} // namespace Onvif

int ONVIF_DelateSoap()
{
    // Waits for any running discovery or move before it empties the table.
    std::lock_guard<std::mutex> lock(deviceMutex);
    devices.clear();
    return 0;
}

int ONVIF_ClientDiscovery(const char *addressPrefix)
{
    // A flag that is never set, so this call ends only at the deadline, on a receive error or
    // after sixteen devices.
    static const std::atomic<bool> never(false);
    return Onvif::discover(addressPrefix, never);
}

int Onvif::discover(const char *addressPrefix, const std::atomic<bool> &cancelled)
{
    // Copied once, so the whole discovery uses one set of values.
    const Onvif::Timing timing = Onvif::timing();
    std::lock_guard<std::mutex> lock(deviceMutex);
    // Emptied first, so a failed send or a silent network leaves no devices.
    devices.clear();
    // An empty prefix matches no address, because parseAuthority rejects an empty host, so such a
    // discovery stores nothing.
    const std::string prefix = addressPrefix ? addressPrefix : "";

    SOAP_ENV__Header header;
    struct soap *soap =
        ONVIF_Initsoap(&header, discoveryTo, probeAction, timing.requestTimeoutSeconds);
    if (!soap) {
        std::printf("ONVIF_Initsoap is error\n");
        return -1;
    }
    // The whole window is set before the probe; the loop shrinks the receive time-out on each
    // pass.
    Onvif::setContextTimeouts(soap, timing.discoveryReceiveTimeoutMs);
    Onvif::CancellableReceive receive;
    // Wraps the context's receive so that setting `cancelled` ends a wait as an end of data;
    // `receive` stays alive until destroyContext below.
    Onvif::cancelReceivesWhen(soap, &receive, cancelled);

    struct wsdd__ScopesType scopes;
    soap_default_wsdd__ScopesType(soap, &scopes);
    // An empty scope item and the NetworkVideoTransmitter type restrict answers to video devices
    // in any scope.
    scopes.__item = soap_strdup(soap, "");
    struct wsdd__ProbeType probe;
    soap_default_wsdd__ProbeType(soap, &probe);
    probe.Scopes = &scopes;
    probe.Types = soap_strdup(soap, probeTypes);

    int result = soap_send___wsdd__Probe(soap, discoveryEndpoint, nullptr, &probe);
    if (result != SOAP_OK) {
        std::printf("send soap probe is error,%d,%s\n", result, prefix.c_str());
        Onvif::destroyContext(soap);
        std::fflush(stdout);
        return result;
    }
    std::printf("send soap probe is ok,%s\n", prefix.c_str());

    // The discovery holds the lock every move needs: it ends at its time-out however many
    // answers keep coming.
    const auto deadline = std::chrono::steady_clock::now() +
                          std::chrono::milliseconds(timing.discoveryReceiveTimeoutMs);
    // Each pass receives at most one ProbeMatches message.
    while (devices.size() < deviceSlots) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Deadline reached: success when anything was stored, otherwise SOAP_EOF.
        if (left.count() <= 0) {
            if (!devices.empty()) {
                std::printf(" [%s]-[%d] Search end! It has Searched %zu devices! \n", __func__,
                            __LINE__, devices.size());
                result = 0;
            } else {
                std::printf("[%s][%s][Line:%d] Thers Device discovery or soap error: "
                            "time-out\n",
                            __FILE__, __func__, __LINE__);
                result = SOAP_EOF;
            }
            break;
        }
        // Example: with a 5000 ms window and 3200 ms already spent, this receive waits at most
        // 1800 ms, so late answers cannot stretch the discovery.
        Onvif::setContextTimeouts(soap, int(left.count()));
        struct __wsdd__ProbeMatches answer;
        soap_default___wsdd__ProbeMatches(soap, &answer);
        result = soap_recv___wsdd__ProbeMatches(soap, &answer);
        if (result != SOAP_OK || soap->error) {
            // A non-OK result with no context error is skipped, and the loop receives again.
            if (!soap->error)
                continue;
            // A receive error, including a time-out or a cancel, ends the search; it still counts
            // as success once a device was stored.
            if (!devices.empty()) {
                std::printf(" [%s]-[%d] Search end! It has Searched %zu devices! \n", __func__,
                            __LINE__, devices.size());
                result = 0;
            } else {
                std::printf("[%s][%s][Line:%d] Thers Device discovery or soap error: %d, %s, %s \n",
                            __FILE__, __func__, __LINE__, soap->error, Onvif::faultCode(soap),
                            Onvif::faultString(soap));
                result = soap->error;
            }
            break;
        }
        std::printf("soap_recv___wsdd__ProbeMatches is ok\n");
        const wsdd__ProbeMatchesType *matches = answer.wsdd__ProbeMatches;
        // Only the first ProbeMatch of an answer is read; answers without an address are skipped.
        if (!matches || matches->__sizeProbeMatch < 1 || !matches->ProbeMatch ||
            !matches->ProbeMatch[0].XAddrs)
            continue;
        const std::string xaddrs = matches->ProbeMatch[0].XAddrs;
        std::printf("HasDev+++++:%s\n", xaddrs.c_str());
        // An XAddrs list can name several addresses; only one that matches the configured host,
        // and port if one is configured, is kept.
        const std::string address = Onvif::matchingServiceAddress(xaddrs, prefix);
        bool known = false;
        // Duplicate answers from the same camera are caught here, so each address is stored once.
        for (const std::string &device : devices)
            known = known || device == address;
        if (address.empty() || known)
            continue; // another camera, or one already stored: no pause, on to the next answer
        devices.push_back(address);
        // The pause runs while deviceMutex is held and can run past the deadline by up to
        // answerPauseMs.
        std::this_thread::sleep_for(std::chrono::milliseconds(timing.answerPauseMs));
    }
    // Filling all sixteen slots counts as success.
    if (devices.size() >= deviceSlots)
        result = 0;
    Onvif::destroyContext(soap);
    std::fflush(stdout);
    return result;
}

int ONVIF_ClientContinuousMovePTZStart(const char *addressPrefix, int command, float speed)
{
    return onDiscoveredDevice(
        addressPrefix, "ContinuousMove",
        [command, speed](struct soap *soap, SOAP_ENV__Header *header,
                         const DeviceServices &services) {
            // ptzCommandVector turns the command code and speed into pan, tilt and zoom
            // components.
            const Onvif::PtzVector velocity = Onvif::ptzCommandVector(command, speed);
            struct _tptz__ContinuousMove request;
            soap_default__tptz__ContinuousMove(soap, &request);
            request.ProfileToken = services.profileToken;
            request.Velocity = soap_new_tt__PTZSpeed(soap);
            request.Velocity->PanTilt = vector2D(soap, velocity.pan, velocity.tilt, velocitySpace);
            request.Velocity->Zoom = vector1D(soap, velocity.zoom);
            struct _tptz__ContinuousMoveResponse response;
            soap_default__tptz__ContinuousMoveResponse(soap, &response);

            // Signs every call with a fresh digest, reading the credentials from the configuration
            // each time.
            Onvif::prepareRequest(soap, header, "user");
            if (soap_call___tptz__ContinuousMove(soap, services.capabilities->PTZ->XAddr, nullptr,
                                                 &request, &response) != SOAP_OK) {
                printMoveError(soap);
                return -1;
            }
            return 0;
        });
}

int ONVIF_ClientAbsoluteMovePTZ(const char *addressPrefix, float pan, float tilt, float zoom)
{
    const int result = onDiscoveredDevice(
        addressPrefix, "AbsoluteMove",
        [pan, tilt, zoom](struct soap *soap, SOAP_ENV__Header *header,
                          const DeviceServices &services) {
            struct _tptz__AbsoluteMove request;
            soap_default__tptz__AbsoluteMove(soap, &request);
            request.ProfileToken = services.profileToken;
            request.Position = soap_new_tt__PTZVector(soap);
            // No space URI is sent for the position or the speed.
            request.Position->PanTilt = vector2D(soap, pan, tilt, nullptr);
            request.Position->Zoom = vector1D(soap, zoom);
            request.Speed = soap_new_tt__PTZSpeed(soap);
            // Speed 1 on each axis.
            request.Speed->PanTilt = vector2D(soap, 1.0f, 1.0f, nullptr);
            request.Speed->Zoom = vector1D(soap, 1.0f);
            struct _tptz__AbsoluteMoveResponse response;
            soap_default__tptz__AbsoluteMoveResponse(soap, &response);

            Onvif::prepareRequest(soap, header, nullptr);
            if (soap_call___tptz__AbsoluteMove(soap, services.capabilities->PTZ->XAddr, nullptr,
                                               &request, &response) != SOAP_OK) {
                std::printf("AbsoluteMove----faild\n");
                printMoveError(soap);
                return -1;
            }
            return 0;
        });
    std::fflush(stdout);
    return result;
}

int ONVIF_ClientRelativeMovePTZ(const char *addressPrefix, int command, float step)
{
    // Example: a step of 1.5 is sent as 0.99999; any step below 1 passes unchanged.
    if (step >= 1.0f)
        step = 0.99999f;
    return onDiscoveredDevice(
        addressPrefix, "RelativeMove",
        [command, step](struct soap *soap, SOAP_ENV__Header *header,
                        const DeviceServices &services) {
            const Onvif::PtzVector translation =
                command == PtzStop ? Onvif::PtzVector() : Onvif::ptzCommandVector(command, step);
            struct _tptz__RelativeMove request;
            soap_default__tptz__RelativeMove(soap, &request);
            request.ProfileToken = services.profileToken;
            request.Translation = soap_new_tt__PTZVector(soap);
            request.Translation->PanTilt =
                vector2D(soap, translation.pan, translation.tilt, nullptr);
            request.Translation->Zoom = vector1D(soap, translation.zoom);
            struct _tptz__RelativeMoveResponse response;
            soap_default__tptz__RelativeMoveResponse(soap, &response);

            Onvif::prepareRequest(soap, header, "user");
            if (soap_call___tptz__RelativeMove(soap, services.capabilities->PTZ->XAddr, nullptr,
                                               &request, &response) != SOAP_OK) {
                std::printf("RelativeMove----faild\n");
                printMoveError(soap);
                return -1;
            }
            return 0;
        });
}

int ONVIF_ClientGetUri(CurrentUri *currentUri)
{
    if (!currentUri)
        return -1;
    CurrentUri record;
    // Zeroed so that unfilled records and empty strings are copied out as zeros.
    std::memset(&record, 0, sizeof record);
    // Pointers let the loop index the ten named fields.
    Uri *const uris[uriRecords] = {&record.PTZ0, &record.PTZ1, &record.PTZ2, &record.PTZ3,
                                   &record.PTZ4, &record.PTZ5, &record.PTZ6, &record.PTZ7,
                                   &record.PTZ8, &record.PTZ9};
    int result = 0;
    {
        std::lock_guard<std::mutex> lock(deviceMutex);
        // devNum counts every stored device, even beyond the ten records that can be filled.
        record.devNum = static_cast<int>(devices.size());
        if (!devices.empty()) {
            SOAP_ENV__Header header;
            struct soap *soap =
                ONVIF_Initsoap(&header, nullptr, nullptr, Onvif::timing().requestTimeoutSeconds);
            // Returns without writing *currentUri.
            if (!soap)
                return -1;
            for (std::size_t index = 0; index < devices.size() && index < uriRecords; ++index) {
                tt__Capabilities *capabilities = userCapabilities(soap, devices[index]);
                // One device without a Media address stops the loop with -1, but the records
                // filled so far are still copied out.
                if (!capabilities || !capabilities->Media || !capabilities->Media->XAddr) {
                    result = -1;
                    break;
                }
                const ProfileList profiles = userGetProfiles(soap, capabilities);
                // Type is 1 only when the first profile carries a PTZ configuration.
                uris[index]->type =
                    profiles.count > 0 && profiles.profiles[0].PTZConfiguration ? 1 : 0;
                userGetUri(uris[index], soap, profiles, capabilities);
            }
            Onvif::destroyContext(soap);
        }
    }
    *currentUri = record;
    return result;
}
