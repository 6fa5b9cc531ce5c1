#pragma once

// Window size and offset of the screen program. The host reads the size once when it
// builds the window; the bridge may store new values, which change nothing afterwards.
struct GlobalPara
{
    static int widgetW;
    static int widgetH;
    static int moveX;
    static int moveY;
};
