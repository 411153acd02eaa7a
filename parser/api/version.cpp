#include "KorvantoSifteron.h"

extern "C" {

SFT_API const char* SFT_GetVersion(void) { return "2.4.30.2755"; }

SFT_API const char* KV_GetLibVersion(void) { return SFT_GetVersion(); }

}  // extern "C"
