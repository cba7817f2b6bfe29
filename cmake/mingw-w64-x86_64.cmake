# Cross compiling for 64-bit Windows with mingw-w64 (posix threads), against the
# compiler's own Windows headers and import libraries.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR AMD64)

set(BRENNA_MINGW_TRIPLET x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${BRENNA_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${BRENNA_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${BRENNA_MINGW_TRIPLET}-windres)
set(CMAKE_AR ${BRENNA_MINGW_TRIPLET}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${BRENNA_MINGW_TRIPLET}-gcc-ranlib-posix CACHE FILEPATH "")
set(CMAKE_NM ${BRENNA_MINGW_TRIPLET}-nm CACHE FILEPATH "")
set(CMAKE_OBJDUMP ${BRENNA_MINGW_TRIPLET}-objdump CACHE FILEPATH "")

# Headers and libraries come from the cross compiler's own tree, programs from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${BRENNA_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
