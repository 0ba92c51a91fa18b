# Shared part of the Windows cross builds with Debian's mingw-w64 (posix
# threads). The file that includes this one sets GP4_MINGW_TRIPLE and
# GP4_WINE_LOADER.

set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_C_COMPILER ${GP4_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${GP4_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${GP4_MINGW_TRIPLE}-windres)

# Libraries, headers and packages come from the mingw-w64 tree only, never
# from the host's /usr/include or /usr/lib.
set(CMAKE_FIND_ROOT_PATH /usr/${GP4_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Each program runs alone: the C++ runtime and winpthread are linked in.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)
# A release is -O2 as the Linux build (GCC 12 warns falsely of overlapping
# copies inside std::string at -O3), and stripped.
set(CMAKE_CXX_FLAGS_RELEASE "-O2 -DNDEBUG" CACHE STRING "Flags of a release build")
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT -s)

# The loader that runs the programs of this build for the tests.
set(GP4_WINE ${GP4_WINE_LOADER} CACHE FILEPATH "Wine loader that runs the test programs")
