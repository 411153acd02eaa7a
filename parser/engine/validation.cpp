/*
 * Reads a field's "Validation" entries into ValidationRule records and runs them against the
 * field's own texts and, on request, against every location candidate. ParseValidationRule packs
 * the rule's field names, each followed by "fieldsplit", into requiredFields, and stores a "RegEx"
 * rule's pattern in that same string. RunRule checks the premise, picks the value or the raw text,
 * then dispatches on the type. Checksum and certification rules go to a named check function,
 * length rules compare against another field, and regex rules use a full match. ValidateField
 * writes each rule's status, and FieldValidationSummary folds those statuses into one.
 */
#include "parser/engine/validation.h"

#include "parser/engine/dedicated_registry.h"
#include "parser/engine/field_tree.h"
#include "parser/engine/json_access.h"
#include "parser/engine/number_text.h"
#include "parser/engine/premise.h"
#include "parser/engine/template_run.h"
#include "parser/engine/text_utils.h"

#include <sys/stat.h>

#include <climits>
#include <cstdint>
#include <string_view>

namespace korvanto {
namespace sft {

namespace {

// Each required name is followed by this marker: names "A" and "B" become
// "AfieldsplitBfieldsplit". The certification text joins its parts with it too.
const char kFieldSplit[] = "fieldsplit";

bool TypeTakesRequiredFields(const std::string& type) {
    return type == "Checksum" || type == "Certification" || type == "Length";
}

bool PathExists(const std::string& path) {
    struct stat status;
    return !path.empty() && stat(path.c_str(), &status) == 0;
}

// The check function reports success by writing 0 into result, which starts at -1 so that a
// function leaving it untouched counts as failed. Lengths beyond INT_MAX are refused because the
// function takes int lengths.
int CallCheck(const CCodeTemplate& spec, const ValidationRule& rule, std::string_view text, std::string_view check) {
    if (rule.functionName.empty()) return kStatusFailed;
    if (text.size() > static_cast<size_t>(INT_MAX) || check.size() > static_cast<size_t>(INT_MAX)) {
        return kStatusFailed;
    }
    const VerificationFunction function = FindCheckFunction(spec, rule.functionName, rule.function);
    if (function == nullptr) return kStatusFailed;
    int result = -1;
    function(text.data(), static_cast<int>(text.size()), check.data(), static_cast<int>(check.size()), &result);
    return result == 0 ? kStatusSucceeded : kStatusFailed;
}

// The text is taken by value so that its trailing newline can be dropped. For text "abc\n" and a
// name N whose field holds raw "7", the check text is "abcfieldsplit7fieldsplit". A name with no
// field contributes itself.
int RunCertification(const CCodeTemplate& spec, const ValidationRule& rule, std::string text,
                     const std::vector<std::string>& names) {
    if (text.empty()) return kStatusFailed;
    if (text.back() == '\n') text.pop_back();
    std::string checkText = text + kFieldSplit;
    for (const std::string& name : names) {
        const FieldNode* field = FindField(name, spec.root.get());
        checkText += field != nullptr ? field->rawValue : name;
        checkText += kFieldSplit;
    }
    std::string path = rule.certificatePath;
    // The certificate path is tried as given first, then under the resource folder; if neither
    // exists, the rule fails.
    if (!PathExists(path)) {
        path = spec.specification.resourceFolder + rule.certificatePath;
        if (!PathExists(path)) return kStatusFailed;
    }
    return CallCheck(spec, rule, checkText, path);
}

// The field named first, found as the declarations were prepared while the
// tree keeps their shape: rules run many times a parse.
const FieldNode* FirstRequiredField(const CCodeTemplate& spec, const ValidationRule& rule) {
    return DeclaredField(spec.declaredFields, rule.firstFieldIndex, FirstRequiredName(rule), spec.root.get());
}

// The check function receives the text together with the first required field's raw value; an
// empty value on either side fails the rule.
int RunChecksum(const CCodeTemplate& spec, const ValidationRule& rule, std::string_view text) {
    if (text.empty()) return kStatusFailed;
    const FieldNode* field = FirstRequiredField(spec, rule);
    if (field == nullptr || field->rawValue.empty()) return kStatusFailed;
    return CallCheck(spec, rule, text, field->rawValue);
}

int RunLength(const CCodeTemplate& spec, const ValidationRule& rule, std::string_view text) {
    const FieldNode* field = FirstRequiredField(spec, rule);
    if (field == nullptr) return kStatusFailed;
    // A 12-byte text passes when LeadingInteger reads 12 from the first field's raw value.
    return static_cast<int64_t>(text.size()) == LeadingInteger(field->rawValue) ? kStatusSucceeded
                                                                                : kStatusFailed;
}

}  // namespace

std::string_view FirstRequiredName(const ValidationRule& rule) {
    // firstSplit is cached at parse time. When no split is found, substr(0, npos) keeps the whole
    // string, so a pattern without the marker is read whole.
    const size_t split = rule.firstSplit != kSplitNotLookedFor ? rule.firstSplit : rule.requiredFields.find(kFieldSplit);
    return std::string_view(rule.requiredFields).substr(0, split);
}

std::string_view RegExPattern(const ValidationRule& rule) {
    return rule.type == "RegEx" ? FirstRequiredName(rule) : std::string_view();
}

void ParseValidationRule(ValidationRule& rule, const Json::Value& entry) {
    std::string text;
    // Without a "Type", no type-specific key and no FunctionName is read.
    if (ReadString(entry, "Type", rule.type)) {
        if (TypeTakesRequiredFields(rule.type)) {
            const Json::Value* required = FindMember(entry, "RequiredFields");
            if (required != nullptr) {
                for (const Json::Value* element : ElementsOf(*required)) {
                    if (element->isString()) rule.requiredFields += element->asString() + kFieldSplit;
                }
            }
        }
        if (rule.type == "Certification") ReadString(entry, "CertificatePath", rule.certificatePath);
        // Storing the pattern in requiredFields lets RunRule's emptiness check and
        // FirstRequiredName serve "RegEx" rules as well.
        if (rule.type == "RegEx") ReadString(entry, "RegEx", rule.requiredFields);
        ReadString(entry, "FunctionName", rule.functionName);
    }
    // Computed after every fill, so the cached split matches whatever requiredFields ended up
    // holding.
    rule.firstSplit = rule.requiredFields.find(kFieldSplit);
    ReadString(entry, "PremiseOfValidation", rule.premise);
    // Any InputType other than "VIT_FIELD_VALUE" selects the raw string; an absent key leaves the
    // rule's input type as it was.
    if (ReadString(entry, "InputType", text)) rule.inputType = text == "VIT_FIELD_VALUE" ? kInputValue : kInputRawString;
}

namespace {

// Whether the "RegEx" rule's pattern matches the whole text: through the
// pattern compiled as the run's declarations were prepared, else by its
// text.
bool MatchesWhole(const CCodeTemplate& spec, const ValidationRule& rule, std::string_view text,
                  std::string_view pattern) {
    const PreparedDeclarations* declarations = spec.specification.preparedDeclarations.get();
    // The compiled pattern is used only when the rule has a pattern index and the prepared
    // declarations carry a tree.
    const FullMatchPattern* prepared = rule.patternIndex != kPatternNotPrepared && declarations && declarations->tree
                                           ? declarations->tree->RulePatternAt(rule.patternIndex, pattern)
                                           : nullptr;
    if (prepared != nullptr) return RegexFullMatch(text, *prepared);
    // When the pattern spans all of requiredFields, that string is matched directly instead of
    // building a copy.
    return pattern.size() == rule.requiredFields.size() ? RegexFullMatch(text, rule.requiredFields)
                                                        : RegexFullMatch(text, std::string(pattern));
}

// The rule on a raw text and a value, a candidate's or a field's own.
int RunRule(const CCodeTemplate& spec, std::string_view rawValue, std::string_view value, const ValidationRule& rule) {
    // A premise that does not hold gives kStatusNone before anything else is checked, even for a
    // rule with no required fields.
    if (!rule.premise.empty() && !EvaluatePremise(spec, rule.premise, rule.premiseIndex, spec.root.get())) return kStatusNone;
    const std::string_view text = rule.inputType == kInputValue ? value : rawValue;
    if (rule.requiredFields.empty()) return kStatusFailed;
    const std::string_view type = rule.type;
    if (type == "Certification") {
        return RunCertification(spec, rule, std::string(text), SplitByString(rule.requiredFields, kFieldSplit));
    }
    // The other types read the first name only: the text up to the first
    // "fieldsplit", a "RegEx" rule's whole pattern when it holds none.
    if (type == "Checksum") return RunChecksum(spec, rule, text);
    if (type == "RegEx") {
        const std::string_view pattern = FirstRequiredName(rule);
        // A pattern that starts with the marker is empty, which gives kStatusNone rather than a
        // failure.
        if (pattern.empty()) return kStatusNone;
        return MatchesWhole(spec, rule, text, pattern) ? kStatusSucceeded : kStatusFailed;
    }
    if (type == "Length") return RunLength(spec, rule, text);
    // An unrecognised type fails.
    return kStatusFailed;
}

}  // namespace

int RunValidationRule(const CCodeTemplate& spec, const Candidate& input, const ValidationRule& rule) {
    return RunRule(spec, input.rawValue.view(), input.value.view(), rule);
}

void CandidateFromField(Candidate& out, const FieldNode& field) {
    out = Candidate();
    out.rawValue = field.rawValue;
    // Mostly the value is the raw text: share its bytes.
    if (field.value == field.rawValue) {
        out.value = out.rawValue;
    } else {
        out.value = field.value;
    }
    out.spanStart = field.spanStart;
    out.spanEnd = field.spanEnd;
    out.valueStart = field.valueStart;
    out.valueEnd = field.valueEnd;
    out.isReliable = field.location.isReliable;
    // Statuses are copied in rule order, the same order ValidateField appends to each candidate's
    // ruleStatuses.
    for (const ValidationRule& rule : field.validationRules) {
        out.ruleStatuses.push_back(rule.status);
        if (rule.status == kStatusSucceeded) ++out.passedRules;
    }
}

void ValidateField(const CCodeTemplate& spec, FieldNode& field, bool withCandidates) {
    for (ValidationRule& rule : field.validationRules) {
        // The field's own state, as CandidateFromField captures it: the rule
        // reads its texts.
        if (!FoundNothing(field)) rule.status = RunRule(spec, field.rawValue, field.value, rule);
        if (!withCandidates) continue;
        // Every candidate of every option gets one status appended per rule, in rule order.
        for (LocationOption& option : field.location.options) {
            for (Candidate& candidate : option.candidates) {
                const int status = RunValidationRule(spec, candidate, rule);
                candidate.ruleStatuses.push_back(status);
                if (status == kStatusSucceeded) ++candidate.passedRules;
            }
        }
    }
    // In candidate mode only this field is rated; its children are left alone.
    if (withCandidates) return;
    for (auto& child : field.children) ValidateField(spec, *child, false);
}

int FieldValidationSummary(const FieldNode& field) {
    bool passed = false;
    for (const ValidationRule& rule : field.validationRules) {
        // One failed rule decides the summary even when other rules passed.
        if (rule.status == kStatusFailed) return kStatusFailed;
        if (rule.status == kStatusSucceeded) passed = true;
    }
    return passed ? kStatusSucceeded : kStatusNone;
}

}  // namespace sft
}  // namespace korvanto
