// The host program's parser instance, which can also tell which task
// settings and specifications it loaded.
#pragma once

#include "KorvantoSifteron.h"

#include <string>
#include <vector>

namespace sifteron {

struct LoadedSpecification {
    std::string name;      // the file name less ".sftres"
    std::string codeType;  // its "CodeType"
};

struct LoadedSetting {
    std::string name;
    std::string resourcesPath;
    std::vector<LoadedSpecification> specifications;  // in the order a parse runs them
};

class HostParser : public korvanto::sft::CSifteronEx {
public:
    // The instance's own task settings, in the order a parse searches them.
    std::vector<LoadedSetting> TaskSettings() const;
    // The setting a parse with that task name (empty: none) runs; false
    // when the instance has no such setting of its own.
    bool SettingForTask(const std::string& taskName, LoadedSetting& out) const;
};

// What the process-wide default setting holds: every specification of the
// default resource folder. Loaded into an instance of its own, the way the
// default setting loads; false with the library's message when that fails.
bool ViewDefaultSetting(LoadedSetting& out, std::string& message);

}  // namespace sifteron
