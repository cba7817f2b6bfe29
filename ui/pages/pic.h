// Picture controls and option illustrations of the property pages: the small
// pictures that some lists and combo boxes draw in front of each option.
#pragma once

#include <windows.h>

// 1 when the control's entries show option pictures (and are drawn taller),
// else 0. No control shows them yet.
INT pic_HasOptionPicture(INT controlId);
