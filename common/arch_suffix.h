// The suffix that this build's file names and module look-ups carry: "x64"
// in the x86-64 build, "x86" in the i386 build. CMake names the files with
// the same suffix (SFT_ARCH_SUFFIX there).
#pragma once

#if defined(__i386__)
#define SFT_ARCH_SUFFIX "x86"
#elif defined(__x86_64__)
#define SFT_ARCH_SUFFIX "x64"
#else
#error "only x86-64 and i386 builds are defined"
#endif
