# Cross-builds the Windows program on Linux with mingw-w64; Wine runs what the build produces.
#   cmake -S . -B build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DwxWidgets_CONFIG_EXECUTABLE=<prefix of the MSW toolkit>/bin/wx-config
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(VELT_MINGW_TRIPLE x86_64-w64-mingw32)
# The posix flavour: std::thread and std::mutex need its threading model.
set(CMAKE_C_COMPILER ${VELT_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELT_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${VELT_MINGW_TRIPLE}-windres)
# For the delay-import libraries (cmake/DelayLoad.cmake).
set(CMAKE_DLLTOOL ${VELT_MINGW_TRIPLE}-dlltool)
set(CMAKE_NM ${VELT_MINGW_TRIPLE}-nm)

# Libraries and headers come from the cross environment only; programs from the build machine.
set(CMAKE_FIND_ROOT_PATH /usr/${VELT_MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The toolkit built for the target belongs to that environment too: its prefix is the folder
# above the bin/ that holds its wx-config.
if(wxWidgets_CONFIG_EXECUTABLE)
    get_filename_component(VELT_WX_PREFIX "${wxWidgets_CONFIG_EXECUTABLE}" DIRECTORY)
    get_filename_component(VELT_WX_PREFIX "${VELT_WX_PREFIX}" DIRECTORY)
    list(APPEND CMAKE_FIND_ROOT_PATH ${VELT_WX_PREFIX})
endif()

# The program is handed out as one file: the C++ runtime, libgcc and winpthread go into it
# instead of DLLs beside it.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
# Symbols would make up about 40 % of a release program.
set(CMAKE_EXE_LINKER_FLAGS_RELEASE_INIT "-s")

# Wine runs the test programs (test discovery, ctest) in place of Windows.
find_program(VELT_WINE NAMES wine wine64)
if(VELT_WINE)
    set(CMAKE_CROSSCOMPILING_EMULATOR ${VELT_WINE})
endif()
