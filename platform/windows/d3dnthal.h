// The Direct3D driver header that <winddi.h> includes, for the Windows build: the
// cross compiler's headers do not carry it, and the engine header needs none of its
// names (a printer driver never uses Direct3D).
#pragma once
