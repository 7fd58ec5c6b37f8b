# Cross-compiles for 32-bit x86 Windows with Debian's mingw-w64 toolchain,
# posix thread model (std::thread and std::mutex need it).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86)

set(ZQ_MINGW_TRIPLET i686-w64-mingw32)
set(CMAKE_C_COMPILER ${ZQ_MINGW_TRIPLET}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ZQ_MINGW_TRIPLET}-g++-posix)
set(CMAKE_RC_COMPILER ${ZQ_MINGW_TRIPLET}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${ZQ_MINGW_TRIPLET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Tests run under Wine; the caller chooses the prefix (WINEPREFIX).
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
