# Cross compiling for 64-bit Windows with Debian's mingw-w64, posix thread model (std::thread and
# std::mutex need it). The libraries come from tools/build-windows-libs.sh, which prints the
# CMAKE_PREFIX_PATH to pass:
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake \
#         -DCMAKE_PREFIX_PATH="$(tools/build-windows-libs.sh | paste -sd';')"
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(VELMORA_MINGW_HOST x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${VELMORA_MINGW_HOST}-gcc-posix)
set(CMAKE_CXX_COMPILER ${VELMORA_MINGW_HOST}-g++-posix)
set(CMAKE_RC_COMPILER ${VELMORA_MINGW_HOST}-windres)

# Libraries, headers and CMake packages come only from the cross compiler's own root and the
# prefix path's folders (each searched as a root of its own), never from the host's /usr;
# programs (moc, python, Xvfb) from the host.
set(CMAKE_FIND_ROOT_PATH /usr/${VELMORA_MINGW_HOST} ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
