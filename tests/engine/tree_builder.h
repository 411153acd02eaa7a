// Small hand-built field trees for the engine tests.
#pragma once

#include "parser/engine/field_tree.h"

#include <string>

namespace korvanto {
namespace sft {
namespace testing_support {

inline FieldNode* AddField(FieldNode& parent, const std::string& name, const std::string& value = "") {
    FieldNode* child = AppendChild(parent);
    child->fieldName = name;
    child->rawValue = value;
    child->value = value;
    return child;
}

inline FieldNode* AddPlacedField(FieldNode& parent, const std::string& name, int spanStart, int spanEnd) {
    FieldNode* child = AddField(parent, name);
    child->spanStart = spanStart;
    child->spanEnd = spanEnd;
    return child;
}

}  // namespace testing_support
}  // namespace sft
}  // namespace korvanto
