# Cross-build for 64-bit Windows with Debian's MinGW-w64 compilers (the posix threads flavour, so
# that std::thread and std::mutex work). Executables are linked statically and import only
# Windows' own DLLs. ctest and the test discovery run the test programs under Wine, in a Wine
# prefix of the build folder's own (scripts/wine-env).
#
#   cmake -S . -B build/windows -G Ninja --toolchain cmake/mingw-w64-x86_64.cmake
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(YORL_MINGW_TRIPLE x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${YORL_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${YORL_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${YORL_MINGW_TRIPLE}-windres)

# Headers, libraries and packages come from the MinGW-w64 tree only, never from the host's.
set(CMAKE_FIND_ROOT_PATH /usr/${YORL_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# The C and C++ run times and the threads library go into each executable.
set(CMAKE_EXE_LINKER_FLAGS_INIT -static)

# The test programs run under Wine with the settings of scripts/wine-env (which holds every Wine
# setting of the project), in a Wine prefix of the build folder's own.
get_filename_component(_yorl_wine_env ${CMAKE_CURRENT_LIST_DIR}/../scripts/wine-env ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR ${_yorl_wine_env} ${CMAKE_BINARY_DIR} wine)
