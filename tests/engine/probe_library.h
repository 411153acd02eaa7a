// Dedicated libraries of the engine tests, each registered for as long as a
// HeldLibrary object lives: the suite's shared test library and the engine's
// own probe, which remembers what its check received.
#pragma once

#include "parser/engine/dedicated_registry.h"

#include <string>

namespace korvanto {
namespace sft {
namespace testing_support {

constexpr const char* kTestLibrary = "SftTestDedicated";
constexpr const char* kProbeLibrary = "SftEngineProbe";

class HeldLibrary {
public:
    explicit HeldLibrary(const char* name_) : name(name_) {
        acquired = GetDedicatedLibraryRegistry().AcquireLibrary(name) == 0;
    }
    ~HeldLibrary() {
        if (acquired) GetDedicatedLibraryRegistry().ReleaseLibrary(name);
    }
    HeldLibrary(const HeldLibrary&) = delete;
    HeldLibrary& operator=(const HeldLibrary&) = delete;

    bool Loaded() const { return acquired; }

private:
    std::string name;
    bool acquired = false;
};

template <typename Result>
Result CallExport(const char* library, const char* function, Result fallback) {
    auto export_ = reinterpret_cast<Result (*)()>(GetDedicatedLibraryRegistry().FindFunction(library, function));
    return export_ != nullptr ? export_() : fallback;
}

// What the probe's last check received.
inline std::string ProbeLastText() { return CallExport<const char*>(kProbeLibrary, "SFTE_lastText", "<none>"); }
inline std::string ProbeLastCheck() { return CallExport<const char*>(kProbeLibrary, "SFTE_lastCheck", "<none>"); }
// Conversion outputs of the test library not yet handed back.
inline int LiveStrings() { return CallExport<int>(kTestLibrary, "SFTT_liveStrings", -1); }

}  // namespace testing_support
}  // namespace sft
}  // namespace korvanto
