# The i386 build: the same sources compiled with -m32 against Debian's i386
# packages (installed beside the native ones by scripts/setup --i386). No
# CMAKE_SYSTEM_NAME is set, so CMake does not treat this as cross-compiling:
# the 32-bit programs run on the x86-64 machine, the packer among them.
set(CMAKE_C_FLAGS_INIT -m32)
set(CMAKE_CXX_FLAGS_INIT -m32)
set(CMAKE_EXE_LINKER_FLAGS_INIT -m32)
set(CMAKE_SHARED_LINKER_FLAGS_INIT -m32)
set(CMAKE_MODULE_LINKER_FLAGS_INIT -m32)
set(CMAKE_LIBRARY_ARCHITECTURE i386-linux-gnu)
# pkg-config must see only the i386 .pc files.
set(ENV{PKG_CONFIG_LIBDIR} /usr/lib/i386-linux-gnu/pkgconfig:/usr/share/pkgconfig)
