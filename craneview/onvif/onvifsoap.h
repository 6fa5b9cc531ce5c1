#pragma once

// The client's SOAP layer over the generated stubs. Internal to the ONVIF client: callers use
// onvif_discover.h.

#include "onvif_discover.h"

#include "soapH.h"

#include <atomic>
#include <string>

// A new SOAP context with the WS-Addressing header record installed: a fresh MessageID, and
// To and Action when given. Send, receive and connect time-outs of `timeoutSeconds` (10 when
// it is not above 0). Null when no context could be made.
struct soap *ONVIF_Initsoap(struct SOAP_ENV__Header *header, const char *to, const char *action,
                            int timeoutSeconds);

struct ProfileList
{
    int count = 0;
    struct tt__Profile *profiles = nullptr;
};

// GetCapabilities on a device-service address; null on failure.
struct tt__Capabilities *userCapabilities(struct soap *soap, const std::string &deviceAddress);

// GetProfiles on the media service the capabilities name; an empty list on failure.
ProfileList userGetProfiles(struct soap *soap, struct tt__Capabilities *capabilities);

// GetStreamUri for the first three profiles on the media service.
void userGetUri(Uri *uri, struct soap *soap, const ProfileList &profiles,
                struct tt__Capabilities *capabilities);

namespace Onvif {

// Time-outs in milliseconds on a context (gSOAP counts negative values in microseconds).
void setContextTimeouts(struct soap *soap, int milliseconds);

// Puts the header record back (every answer replaces the context's header) and adds a fresh
// UsernameToken password digest; `tokenId` is its wsu:Id, or null for none.
void prepareRequest(struct soap *soap, struct SOAP_ENV__Header *header, const char *tokenId);

void destroyContext(struct soap *soap);

// Lets the receives on a context end early, as a time-out would, once `cancelled` is set: they
// wait for data in short slices and look at the flag in between. `hook` keeps the context's
// own receive; it and the flag must outlive the context's receives.
struct CancellableReceive
{
    size_t (*plainReceive)(struct soap *, char *, size_t) = nullptr;
    const std::atomic<bool> *cancelled = nullptr;
};
void cancelReceivesWhen(struct soap *soap, CancellableReceive *hook,
                        const std::atomic<bool> &cancelled);

const char *faultCode(struct soap *soap);
const char *faultString(struct soap *soap);

} // namespace Onvif
