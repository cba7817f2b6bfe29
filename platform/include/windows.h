// The Windows names and types that brenna's code is written against, as this
// platform layer provides them. System code includes only this header (and
// <winspool.h> for the spooler), as it would on Windows.
#pragma once

#include "win_base.h"
#include "win_kernel.h"
#include "win_sync.h"
#include "win_system.h"
#include "win_file.h"
#include "win_module.h"
#include "win_reg.h"
#include "win_profile.h"
#include "win_user.h"
#include "win_resource.h"
#include "win_gdi.h"
#include "win_security.h"
