# Windows x86_64; the tests run under wine64.
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(GP4_MINGW_TRIPLE x86_64-w64-mingw32)
set(GP4_WINE_LOADER /usr/lib/wine/wine64)
include(${CMAKE_CURRENT_LIST_DIR}/mingw-w64.cmake)
