#include "include/KorvantoSifteronVestrel.h"

#include <cstdlib>

extern "C" {

SFTV_API const char* KV_GetLibVersion(void) {
    static const char kVersion[] = "1.2.30";
    return kVersion;
}

SFTV_API void SFTV_freeString(char** text) {
    if (!text) return;
    std::free(*text);
    *text = nullptr;
}

}  // extern "C"
