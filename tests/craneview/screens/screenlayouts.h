#pragma once

// Where craneview's screens rest, for the screen tests that judge them: the edges that a page
// sliding in through the page view, or a pop-up moving up in its stack, has only once it stands
// in its place. They lie left or right of the pop-up column (x 220 to 580), above the keyboard
// and away from the toast, which can cover the middle of any page.

#include "restinglayout.h"

namespace ScreenLayouts {

// The operating screen: the side edges of its lower panel (the crane's side view and plan).
ScreenTools::RestingLayout operatingScreen();
// Any page of the settings area: the tip of its back arrow.
ScreenTools::RestingLayout settingsPage();
// The first `count` slots of the pop-up stack over the operating screen's camera view (which
// holds three), each holding a pop-up: the bottom edge of each, and the next slot clear. A
// pop-up moving up into the place of one tapped away or ended is off the one or not out of the
// other.
ScreenTools::RestingLayout popups(int count);

} // namespace ScreenLayouts
