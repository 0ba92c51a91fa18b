# Windows i686 (32 bit, as the game itself); the tests run under Wine's
# 32-bit loader.
set(CMAKE_SYSTEM_PROCESSOR i686)
set(GP4_MINGW_TRIPLE i686-w64-mingw32)
set(GP4_WINE_LOADER /usr/lib/wine/wine)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
