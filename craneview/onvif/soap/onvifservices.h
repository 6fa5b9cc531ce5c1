/*
    gSOAP interface of the ONVIF client: only the operations and fields the cab computer uses.

    Device service:  GetCapabilities (Device, Media and PTZ service addresses)
    Media service:   GetProfiles (profile tokens), GetStreamUri
    PTZ service:     ContinuousMove, AbsoluteMove, RelativeMove
    WS-Discovery 2005/04 over WS-Addressing 2004/08 for the probe, and WS-Security for the
    UsernameToken digest. Elements we do not declare are skipped when they arrive.

    soapcpp2 turns this file into the client stubs at build time (see ../CMakeLists.txt); its
    option -2 makes the envelopes SOAP 1.2 and still accepts SOAP 1.1 answers.
*/

#import "wsdd10.h"
#import "wsse.h"

//gsoap tdn   schema namespace: http://www.onvif.org/ver10/network/wsdl
//gsoap tdn   schema elementForm: qualified
//gsoap tdn   schema attributeForm: unqualified


//gsoap tt    schema namespace: http://www.onvif.org/ver10/schema
//gsoap tt    schema elementForm: qualified
//gsoap tt    schema attributeForm: unqualified

//gsoap tds   schema namespace: http://www.onvif.org/ver10/device/wsdl
//gsoap tds   schema elementForm: qualified
//gsoap tds   schema attributeForm: unqualified

//gsoap trt   schema namespace: http://www.onvif.org/ver10/media/wsdl
//gsoap trt   schema elementForm: qualified
//gsoap trt   schema attributeForm: unqualified

//gsoap tptz  schema namespace: http://www.onvif.org/ver20/ptz/wsdl
//gsoap tptz  schema elementForm: qualified
//gsoap tptz  schema attributeForm: unqualified

/* The probe names the type tdn:NetworkVideoTransmitter, so tdn must be in the namespace table;
   soapcpp2 only lists the prefixes of types it serialises, hence this one-attribute type. */
struct tdn__NamespaceAnchor
{
    @char *Name 0;
};

/* Schema types (tt) */

enum tt__CapabilityCategory
{
    tt__CapabilityCategory__All,
    tt__CapabilityCategory__Analytics,
    tt__CapabilityCategory__Device,
    tt__CapabilityCategory__Events,
    tt__CapabilityCategory__Imaging,
    tt__CapabilityCategory__Media,
    tt__CapabilityCategory__PTZ
};

struct tt__DeviceCapabilities
{
    char *XAddr 0;
};

struct tt__MediaCapabilities
{
    char *XAddr 0;
};

struct tt__PTZCapabilities
{
    char *XAddr 0;
};

struct tt__Capabilities
{
    struct tt__DeviceCapabilities *Device 0;
    struct tt__MediaCapabilities *Media 0;
    struct tt__PTZCapabilities *PTZ 0;
};

struct tt__PTZConfiguration
{
    @char *token 0;
};

struct tt__Profile
{
    @char *token 0;
    struct tt__PTZConfiguration *PTZConfiguration 0;
};

enum tt__StreamType
{
    tt__StreamType__RTP_Unicast,
    tt__StreamType__RTP_Multicast
};

enum tt__TransportProtocol
{
    tt__TransportProtocol__UDP,
    tt__TransportProtocol__TCP,
    tt__TransportProtocol__RTSP,
    tt__TransportProtocol__HTTP
};

struct tt__Transport
{
    enum tt__TransportProtocol Protocol 1;
};

struct tt__StreamSetup
{
    enum tt__StreamType Stream 1;
    struct tt__Transport *Transport 1;
};

struct tt__MediaUri
{
    char *Uri 0;
};

struct tt__Vector2D
{
    @float x 1;
    @float y 1;
    @char *space 0;
};

struct tt__Vector1D
{
    @float x 1;
    @char *space 0;
};

struct tt__PTZVector
{
    struct tt__Vector2D *PanTilt 0;
    struct tt__Vector1D *Zoom 0;
};

struct tt__PTZSpeed
{
    struct tt__Vector2D *PanTilt 0;
    struct tt__Vector1D *Zoom 0;
};

/* Device service (tds) */

struct _tds__GetCapabilities
{
    int __sizeCategory 0;
    enum tt__CapabilityCategory *Category 0;
};

struct _tds__GetCapabilitiesResponse
{
    struct tt__Capabilities *Capabilities 0;
};

//gsoap tds   service name: DeviceBinding
//gsoap tds   service method-protocol: GetCapabilities SOAP
//gsoap tds   service method-style: GetCapabilities document
//gsoap tds   service method-encoding: GetCapabilities literal
//gsoap tds   service method-action: GetCapabilities http://www.onvif.org/ver10/device/wsdl/GetCapabilities
int __tds__GetCapabilities(struct _tds__GetCapabilities *tds__GetCapabilities,
                           struct _tds__GetCapabilitiesResponse *tds__GetCapabilitiesResponse);

/* Media service (trt) */

struct _trt__GetProfiles
{
    void *__unused 0;
};

struct _trt__GetProfilesResponse
{
    int __sizeProfiles 0;
    struct tt__Profile *Profiles 0;
};

struct _trt__GetStreamUri
{
    struct tt__StreamSetup *StreamSetup 1;
    char *ProfileToken 1;
};

struct _trt__GetStreamUriResponse
{
    struct tt__MediaUri *MediaUri 0;
};

//gsoap trt   service name: MediaBinding
//gsoap trt   service method-protocol: GetProfiles SOAP
//gsoap trt   service method-style: GetProfiles document
//gsoap trt   service method-encoding: GetProfiles literal
//gsoap trt   service method-action: GetProfiles http://www.onvif.org/ver10/media/wsdl/GetProfiles
int __trt__GetProfiles(struct _trt__GetProfiles *trt__GetProfiles,
                       struct _trt__GetProfilesResponse *trt__GetProfilesResponse);

//gsoap trt   service method-protocol: GetStreamUri SOAP
//gsoap trt   service method-style: GetStreamUri document
//gsoap trt   service method-encoding: GetStreamUri literal
//gsoap trt   service method-action: GetStreamUri http://www.onvif.org/ver10/media/wsdl/GetStreamUri
int __trt__GetStreamUri(struct _trt__GetStreamUri *trt__GetStreamUri,
                        struct _trt__GetStreamUriResponse *trt__GetStreamUriResponse);

/* PTZ service (tptz) */

struct _tptz__ContinuousMove
{
    char *ProfileToken 1;
    struct tt__PTZSpeed *Velocity 1;
};

struct _tptz__ContinuousMoveResponse
{
    void *__unused 0;
};

struct _tptz__AbsoluteMove
{
    char *ProfileToken 1;
    struct tt__PTZVector *Position 1;
    struct tt__PTZSpeed *Speed 0;
};

struct _tptz__AbsoluteMoveResponse
{
    void *__unused 0;
};

struct _tptz__RelativeMove
{
    char *ProfileToken 1;
    struct tt__PTZVector *Translation 1;
    struct tt__PTZSpeed *Speed 0;
};

struct _tptz__RelativeMoveResponse
{
    void *__unused 0;
};

//gsoap tptz  service name: PTZBinding
//gsoap tptz  service method-protocol: ContinuousMove SOAP
//gsoap tptz  service method-style: ContinuousMove document
//gsoap tptz  service method-encoding: ContinuousMove literal
//gsoap tptz  service method-action: ContinuousMove http://www.onvif.org/ver20/ptz/wsdl/ContinuousMove
int __tptz__ContinuousMove(struct _tptz__ContinuousMove *tptz__ContinuousMove,
                           struct _tptz__ContinuousMoveResponse *tptz__ContinuousMoveResponse);

//gsoap tptz  service method-protocol: AbsoluteMove SOAP
//gsoap tptz  service method-style: AbsoluteMove document
//gsoap tptz  service method-encoding: AbsoluteMove literal
//gsoap tptz  service method-action: AbsoluteMove http://www.onvif.org/ver20/ptz/wsdl/AbsoluteMove
int __tptz__AbsoluteMove(struct _tptz__AbsoluteMove *tptz__AbsoluteMove,
                         struct _tptz__AbsoluteMoveResponse *tptz__AbsoluteMoveResponse);

//gsoap tptz  service method-protocol: RelativeMove SOAP
//gsoap tptz  service method-style: RelativeMove document
//gsoap tptz  service method-encoding: RelativeMove literal
//gsoap tptz  service method-action: RelativeMove http://www.onvif.org/ver20/ptz/wsdl/RelativeMove
int __tptz__RelativeMove(struct _tptz__RelativeMove *tptz__RelativeMove,
                         struct _tptz__RelativeMoveResponse *tptz__RelativeMoveResponse);
