#pragma once

// Command codes of the continuous and relative PTZ moves, as the bridge and the remote
// commands send them.
enum PtzCommand : int {
    PtzLeft = 161,
    PtzRight = 162,
    PtzUp = 163,
    PtzDown = 164,
    PtzLeftUp = 165,
    PtzLeftDown = 166,
    PtzRightUp = 167,
    PtzRightDown = 168,
    PtzZoomIn = 169,
    PtzZoomOut = 170,
    PtzStop = 175
};

namespace Onvif {

struct PtzVector
{
    float pan = 0.0f;
    float tilt = 0.0f;
    float zoom = 0.0f;
};

// Pan, tilt and zoom of a command code scaled by `amount` (the speed of a continuous move,
// the step of a relative one). Unknown codes, and the stop code, give the zero vector, so a
// continuous move with such a code stops the camera.
PtzVector ptzCommandVector(int command, float amount);

} // namespace Onvif
