// The private state of one parser instance.
#pragma once

#include "parser/engine/text_utils.h"
#include "parser/settings/setting.h"

#include <string>
#include <vector>

namespace korvanto {
namespace sft {

class CSifteronImp {
public:
    CSifteronImp() = default;
    CSifteronImp(const CSifteronImp&) = delete;
    CSifteronImp& operator=(const CSifteronImp&) = delete;
    ~CSifteronImp() { DestroyTaskSettings(); }

    void DestroyTaskSettings() {
        for (CSetting* setting : taskSettings) delete setting;
        taskSettings.clear();
    }

    std::string certificate;              // the copy made by SetCertificate
    std::vector<CSetting*> taskSettings;  // owned, in merge order
    PatternReuse patternReuse;            // kept from one parse to the next
};

}  // namespace sft
}  // namespace korvanto
