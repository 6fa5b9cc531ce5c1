/*
 * Startup defaults for the window size and offset, in pixels.
 */
#include "globalpara.h"

int GlobalPara::widgetW = 800;
int GlobalPara::widgetH = 1280;
int GlobalPara::moveX = 0;
int GlobalPara::moveY = 0;
