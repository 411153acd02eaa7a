// Small field trees and options for the combination and search tests.
#pragma once

#include "parser/engine/field_tree.h"
#include "parser/engine/processing_steps.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace korvanto {
namespace sft {
namespace testing_support {

// A position option that cuts [start, end) of the whole code text. Bounds
// outside the text cost the option 10 each, which gives scores below 0.
inline LocationOption Cut(int start, int end) {
    LocationOption option;
    option.Declare().startReference = {"fullCodeString", true, start};
    option.Declare().endReference = {"fullCodeString", true, end};
    return option;
}

// A position option that cuts [start, end) of the parent's text.
inline LocationOption CutOfParent(const std::string& parentName, int start, int end) {
    LocationOption option;
    option.Declare().startReference = {parentName, true, start};
    option.Declare().endReference = {parentName, true, end};
    return option;
}

inline ProcessingStep Step(ProcessingStepType type, std::vector<std::string> args) {
    ProcessingStep step;
    step.type = type;
    step.args = std::move(args);
    PrepareStep(step);
    return step;
}

inline void AddRegExRule(FieldNode& field, const std::string& pattern) {
    ValidationRule rule;
    rule.type = "RegEx";
    rule.requiredFields = pattern;
    field.validationRules.push_back(rule);
    field.hasValidation = true;
}

class SearchTest : public ::testing::Test {
protected:
    FieldNode& Root() { return *spec.root; }

    FieldNode& Field(FieldNode& parent, const std::string& name, std::vector<LocationOption> options = {},
                     const std::string& premise = "") {
        FieldNode* field = AppendChild(parent);
        field->fieldName = name;
        field->isDeclared = true;
        field->premise = premise;
        field->location.options = std::move(options);
        return *field;
    }

    int Total(const FieldNode& field) { return spec.votes.GetTotal(&field); }

    // Three children of the root whose premises name the next one in a
    // circle: first -> second -> third -> first.
    std::vector<FieldNode*> PremiseCircle() {
        std::vector<FieldNode*> circle = {&Field(Root(), "first"), &Field(Root(), "second"), &Field(Root(), "third")};
        for (size_t i = 0; i < circle.size(); ++i) AddPremiseReference(*circle[i], *circle[(i + 1) % circle.size()]);
        return circle;
    }

    CCodeTemplate spec;
};

}  // namespace testing_support
}  // namespace sft
}  // namespace korvanto
