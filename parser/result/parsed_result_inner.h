// The result item of one parse: its field tree, code type and JSON text.
#pragma once

#include "KorvantoSifteronResult.h"

#include <string>

namespace korvanto {
namespace sft {

class CParsedResultInner : public CParsedResultItem, public basic_structures::KTRItemBase {
public:
    int GetItemType() const override { return 32; }
};

}  // namespace sft
}  // namespace korvanto
