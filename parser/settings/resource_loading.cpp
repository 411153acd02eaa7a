#include "parser/settings/resource_loading.h"

#include "parser/api/error_output.h"

namespace korvanto {
namespace sft {

// Resource loading is not available yet: refuse rather than pretend.
int LoadSettingResources(CSetting&, char* errBuf, int errBufLen) {
    WriteError({nullptr, errBuf, errBufLen}, "Failed to load resource:", -90002);
    return -90002;
}

}  // namespace sft
}  // namespace korvanto
