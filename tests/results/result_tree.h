// Small hand-built field trees and results for the result tests.
#pragma once

#include "parser/engine/field_tree.h"
#include "parser/result/parsed_result_inner.h"

#include <initializer_list>
#include <memory>
#include <string>

namespace korvanto {
namespace sft {
namespace result_testing {

inline std::unique_ptr<FieldNode> MakeRoot(const std::string& value) {
    auto root = std::make_unique<FieldNode>(nullptr);
    root->fieldName = "fullCodeString";
    root->rawValue = value;
    root->value = value;
    return root;
}

inline FieldNode* Add(FieldNode& parent, const std::string& name, const std::string& value, int spanStart = -1,
                      int spanEnd = -1) {
    FieldNode* child = AppendChild(parent);
    child->fieldName = name;
    child->rawValue = value;
    child->value = value;
    child->spanStart = spanStart;
    child->spanEnd = spanEnd;
    return child;
}

inline FieldNode* AddEmpty(FieldNode& parent, const std::string& name) {
    FieldNode* child = Add(parent, name, "");
    child->noValue = true;
    return child;
}

inline void SetRuleStatuses(FieldNode& field, std::initializer_list<int> statuses) {
    field.validationRules.clear();
    for (int status : statuses) {
        ValidationRule rule;
        rule.status = status;
        field.validationRules.push_back(rule);
    }
    field.hasValidation = !field.validationRules.empty();
}

// Results are reference counted and start with no reference: one release
// ends them.
struct ResultReleaser {
    void operator()(CParsedResultInner* result) const {
        if (result) result->Release();
    }
};
using ResultPtr = std::unique_ptr<CParsedResultInner, ResultReleaser>;

inline ResultPtr MakeResult(std::unique_ptr<FieldNode> root, const std::string& codeType = "TEST",
                            int codeFeatureMatch = 0) {
    return ResultPtr(new CParsedResultInner(std::move(root), codeType, codeFeatureMatch));
}

}  // namespace result_testing
}  // namespace sft
}  // namespace korvanto
