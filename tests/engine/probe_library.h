// The engine tests' stand-in dedicated library, registered for the test's
// duration under kProbeLibrary.
#pragma once

#include "parser/engine/dedicated_registry.h"

#include <gtest/gtest.h>

#include <string>

namespace korvanto {
namespace sft {
namespace testing_support {

constexpr const char* kProbeLibrary = "SftEngineProbe";

class ProbeLibrary {
public:
    ProbeLibrary() { acquired = GetDedicatedLibraryRegistry().AcquireLibrary(kProbeLibrary) == 0; }
    ~ProbeLibrary() {
        if (acquired) GetDedicatedLibraryRegistry().ReleaseLibrary(kProbeLibrary);
    }
    ProbeLibrary(const ProbeLibrary&) = delete;
    ProbeLibrary& operator=(const ProbeLibrary&) = delete;

    bool Loaded() const { return acquired; }

    // What the last check of the probe received.
    static std::string LastText() { return Read("SFTE_lastText"); }
    static std::string LastCheck() { return Read("SFTE_lastCheck"); }

private:
    static std::string Read(const char* name) {
        auto function = reinterpret_cast<const char* (*)()>(
            GetDedicatedLibraryRegistry().FindFunction(kProbeLibrary, name));
        return function != nullptr ? function() : "<no probe>";
    }

    bool acquired = false;
};

}  // namespace testing_support
}  // namespace sft
}  // namespace korvanto
