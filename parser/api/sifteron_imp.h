// The private state of one parser instance.
#pragma once

#include "parser/engine/locator_memo.h"
#include "parser/engine/text_utils.h"
#include "parser/settings/setting.h"

#include <memory>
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
    // The location memo of the last run, emptied: its room is given to the
    // next run.
    std::unique_ptr<LocationMemo> locationRoom;
};

}  // namespace sft
}  // namespace korvanto
