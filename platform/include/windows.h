// The Windows names and types that brenna's code is written against, as this
// platform layer provides them. System code includes only this header (and
// <winspool.h> for the spooler), as it would on Windows.
//
// Every type, constant, record layout, signature and calling convention declared
// here must agree with Windows' own headers, so that the same system code builds
// against either: the windows preset builds the modules as Windows DLLs with
// mingw-w64 against the compiler's Windows headers, and checks the functions,
// constants, types and records of these headers against them
// (cmake/standin_agreement.cmake). WCHAR alone differs (char16_t here, wchar_t
// there, both 16 bits; TEXT("...") fits each). A name that Windows' headers lack
// (the system's private records, the maker's libraries, engine records of newer
// versions) belongs in the system's own headers, not here.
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
#include "win_emf.h"
#include "win_security.h"
