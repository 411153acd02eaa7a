// Export macros: every library is built with hidden visibility, and only what
// carries its macro is exported.
#pragma once

#define SFT_API __attribute__((visibility("default")))
#define SFTV_API __attribute__((visibility("default")))
