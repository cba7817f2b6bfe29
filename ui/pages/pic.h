// Picture controls and option illustrations of the property pages: the small
// pictures that some lists and combo boxes draw in front of each option.
#pragma once

#include <windows.h>

// 1 when the control's entries show option pictures (and are drawn taller),
// else 0. No control shows them yet.
INT pic_HasOptionPicture(INT controlId);

struct MessageContext;
struct ControlRow;
// Row handler of a picture control (the printer picture, the option
// pictures). Until the pictures come it runs only the kind's default.
INT_PTR pic_PictureItemHandler(MessageContext *context, UINT message, WPARAM wParam, LPARAM lParam,
                               const ControlRow *row, const void *kindData);
