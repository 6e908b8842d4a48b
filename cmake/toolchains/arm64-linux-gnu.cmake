# Cross-building for 64-bit ARM Debian (a Raspberry Pi with Debian 12 or Raspberry Pi OS) on an
# amd64 Debian with multiarch: the compiler from crossbuild-essential-arm64, Qt and libmosquitto
# from their -dev:arm64 packages, Qt's code generators (moc, rcc) from the machine's own Qt.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)

# Multiarch keeps the arm64 libraries under /usr/lib/aarch64-linux-gnu of this very root, so
# the root is searched for libraries and packages but never for programs to run here.
set(CMAKE_FIND_ROOT_PATH /)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "")

set(QT_HOST_PATH /usr CACHE PATH "")
set(QT_HOST_PATH_CMAKE_DIR /usr/lib/x86_64-linux-gnu/cmake CACHE PATH "")

# The tests run at build time (to list them) and under ctest through user-mode QEMU, with the
# arm64 loader and libraries of the multiarch root. INCUBATOR_USER_MODE_QEMU tells a test that
# it runs there: Debian 12's qemu-user never runs a forked child (it spins before its first
# instruction), so a test that needs fork() skips itself.
set(CMAKE_CROSSCOMPILING_EMULATOR env INCUBATOR_USER_MODE_QEMU=1 qemu-aarch64-static -L /usr/aarch64-linux-gnu)

# The package is for arm64, whatever machine builds it.
set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE arm64)
