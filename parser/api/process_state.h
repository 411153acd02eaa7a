// Objects that exist once per loaded main library.
#pragma once

#include "parser/settings/setting.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace korvanto {
namespace sft {

// Destroys the process-wide default setting at unload; its templates give
// back no dedicated-library reference (the registry drops them itself).
struct DefaultSettingDeleter {
    void operator()(CSetting* setting) const;
};

// The public key that decrypts specification resources (PKCS#1 PEM).
extern const std::string resourceKeyPem;
extern std::vector<std::string> loadedTemplateNames;
extern std::unique_ptr<CSetting, DefaultSettingDeleter> defaultSetting;
extern std::mutex defaultSettingMutex;
// Result of the one-time default load; 0 after any successful settings call.
// Atomic because instances on different threads may set it at once.
extern std::atomic<int> defaultLoadStatus;

}  // namespace sft
}  // namespace korvanto
