#include "parser/engine/premise.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/text_utils.h"

namespace korvanto {
namespace sft {

namespace {

const char kNotFoundMarker[] = "SFT_FIELD_NOT_FOUND";

enum class Operator { kNone, kEqual, kNotEqual };

// Splits a term at its operator; "!=" is looked for before "=".
Operator SplitTerm(std::string_view term, std::string_view& name, std::string_view& pattern) {
    size_t p = term.find("!=");
    if (p != std::string_view::npos) {
        name = term.substr(0, p);
        pattern = term.substr(p + 2);
        return Operator::kNotEqual;
    }
    p = term.find('=');
    if (p != std::string_view::npos) {
        name = term.substr(0, p);
        pattern = term.substr(p + 1);
        return Operator::kEqual;
    }
    return Operator::kNone;
}

bool TermHolds(std::string_view term, const FieldNode* root) {
    std::string_view name;
    std::string_view pattern;
    const Operator op = SplitTerm(term, name, pattern);
    if (op == Operator::kNone) return true;
    const FieldNode* node = FindField(name, root);
    if (node == nullptr) return false;
    bool matched;
    if (pattern.empty()) {
        matched = node->value.empty();
    } else if (pattern == kNotFoundMarker) {
        matched = node->noValue;
    } else {
        matched = RegexSearchFinds(node->value, std::string(pattern));
    }
    return op == Operator::kEqual ? matched : !matched;
}

}  // namespace

bool EvaluatePremiseTerm(const std::vector<std::string>& terms, int& holdCount, const FieldNode* root) {
    for (const std::string& term : terms) {
        if (TermHolds(term, root)) ++holdCount;
    }
    return holdCount == static_cast<int>(terms.size());
}

// Every term is tested, also once the outcome is known: each spends its
// pattern work.
bool EvaluatePremise(const std::string& premise, const FieldNode* root) {
    const bool all = premise.find("&&") != std::string::npos;
    int terms = 0;
    int holdCount = 0;
    ForEachSegment(premise, all ? "&&" : "||", [&](std::string_view term) {
        ++terms;
        if (TermHolds(term, root)) ++holdCount;
    });
    return all ? holdCount == terms : holdCount >= 1;
}

bool PremiseTermName(std::string_view term, std::string& name) {
    std::string_view nameView;
    std::string_view pattern;
    if (SplitTerm(term, nameView, pattern) == Operator::kNone) return false;
    name.assign(nameView);
    return true;
}

std::vector<std::string> SplitPremise(const LocationOption& option) {
    std::vector<std::string> names;
    if (!option.startReference.referenceField.empty()) names.push_back(option.startReference.referenceField);
    if (!option.endReference.referenceField.empty()) names.push_back(option.endReference.referenceField);
    if (option.premise.empty()) return names;
    // Only "&&" separates names here: a "||" stays inside its term.
    for (const std::string& term : SplitByString(option.premise, "&&")) {
        std::string name;
        if (PremiseTermName(term, name)) names.push_back(name);
    }
    return names;
}

}  // namespace sft
}  // namespace korvanto
