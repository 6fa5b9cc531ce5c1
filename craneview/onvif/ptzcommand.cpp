/*
 * Maps a PtzCommand code to a pan, tilt and zoom vector scaled by `amount`: left and down give
 * negative pan and tilt, right and up positive ones, and zoom out negative zoom. Each diagonal
 * code sets both pan and tilt to the same size.
 */
#include "ptzcommand.h"

namespace Onvif {

PtzVector ptzCommandVector(int command, float amount)
{
    // Every axis starts at zero, so a code changes only the axes it names.
    PtzVector vector;
    switch (command) {
    case PtzLeft:
        vector.pan = -amount;
        break;
    case PtzRight:
        vector.pan = amount;
        break;
    case PtzUp:
        vector.tilt = amount;
        break;
    case PtzDown:
        vector.tilt = -amount;
        break;
    case PtzLeftUp:
        vector.pan = -amount;
        vector.tilt = amount;
        break;
    case PtzLeftDown:
        vector.pan = -amount;
        vector.tilt = -amount;
        break;
    case PtzRightUp:
        vector.pan = amount;
        vector.tilt = amount;
        break;
    case PtzRightDown:
        vector.pan = amount;
        vector.tilt = -amount;
        break;
    case PtzZoomIn:
        vector.zoom = amount;
        break;
    case PtzZoomOut:
        vector.zoom = -amount;
        break;
    default:
        break;
    }
    return vector;
}

} // namespace Onvif
