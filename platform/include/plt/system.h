// System settings of the root (plt_GetSetting) that the identity, version and
// locale calls answer from. Numbers are decimal unless "0x" leads them.
//
//   user                 logon name (GetUserNameW); empty: the call fails with
//                        ERROR_NONE_MAPPED
//   computer             NetBIOS computer name (GetComputerNameW); empty: the
//                        call fails with ERROR_FILE_NOT_FOUND
//   domain               domain or workgroup name
//   lcid                 user locale (GetUserDefaultLCID, LOCALE_USER_DEFAULT)
//   system_lcid          system locale; default: lcid
//   ui_language          user interface language (LANGID); default: lcid's
//   system_ui_language   system UI language; default: ui_language
//   os_major, os_minor, os_build   version numbers (GetVersionExW)
//   os_platform          platform id; default 2 (VER_PLATFORM_WIN32_NT)
//   os_csd               service pack text (UTF-8); default ""
//   os_sp_major, os_sp_minor       service pack numbers; default 0
//   os_suite_mask        suite mask; default 0x100 (VER_SUITE_SINGLEUSERTS)
//   os_product_type      1 workstation, 2 domain controller, 3 server
//   version_fail         "1": GetVersionExW fails (ERROR_INVALID_FUNCTION),
//                        for the callers' failure paths
//   screen_depth         bits a pixel of the screen: 32 (default), 24 or 16;
//                        windows' surfaces and the bitmaps compatible with
//                        their contexts have it
//   screen_dpi           pixels an inch of the screen (LOGPIXELSX, LOGPIXELSY);
//                        default 96
#pragma once

#include "win_base.h"

// The screen's depth and resolution as the settings give them.
int plt_ScreenDepth();
int plt_ScreenDpi();

// Puts the calling thread's locale (SetThreadLocale) back to the user locale.
void plt_ResetThreadLocale();
