// The printer-interface header for the Windows build: the cross compiler's
// <winddiui.h>, and the modes of DrvConvertDevMode, which Windows declares there
// but the compiler's header lacks.
#pragma once

#include_next <winddiui.h>

#ifndef CDM_CONVERT
#define CDM_CONVERT 0x01
#define CDM_CONVERT351 0x02
#define CDM_DRIVER_DEFAULT 0x04
#endif
