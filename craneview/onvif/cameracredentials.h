#pragma once

#include <string>

namespace Onvif {

// The user and password the cameras expect in the WS-Security token. Kept in
// "./user_config.ini" (group "videoIp", keys "user" and "password") so an installer can
// change them; never written to a log.
struct CameraCredentials
{
    std::string user;
    std::string password;
};

CameraCredentials cameraCredentials();

} // namespace Onvif
