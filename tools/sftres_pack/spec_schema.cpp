#include "tools/sftres_pack/spec_schema.h"

#include <algorithm>
#include <cctype>

namespace sftres_pack {

const char kSpecificationLevel[] = "specification";
const char kStepLevel[] = "processing step";
const char kValidationLevel[] = "Validation entry";

namespace {

constexpr char kField[] = "field declaration";
constexpr char kLocation[] = "Location";
constexpr char kOption[] = "option";
constexpr char kOffsetReference[] = "OffsetReference element";
constexpr char kSeparator[] = "Separator element";
constexpr char kChildSeparator[] = "ChildFieldSeparator";
constexpr char kPreProcess[] = "PreProcess entry";

using T = ValueType;
using R = TextRole;

// A step's keys; the first one present decides the step.
std::vector<KeySchema> StepKeys() {
    return {
        {"SearchRegEx", T::kString, nullptr, R::kSearchPattern},
        {"SearchAllWithRegExAndCombine", T::kPatternAndJoiner},
        {"Substring", T::kSubstringArguments},
        {"Replace", T::kTwoStrings},
        {"ReplaceAll", T::kTwoStrings},
        {"Trim", T::kBoolean},
        {"FunctionName", T::kString, nullptr, R::kConversionFunction},
        {"Parameters", T::kArray},
    };
}

std::vector<LevelSchema> MakeSchema() {
    const std::vector<std::string> startOrEnd{"Start", "End"};
    return {
        {kSpecificationLevel,
         {
             {"CodeType", T::kString, nullptr, R::kPlain, true},
             {"DedicatedLibrary", T::kString},
             {"MapFile", T::kString},
             {"Fields", T::kObjectList, kField, R::kPlain, true},
             {"PreProcess", T::kObjectList, kPreProcess},
             {"CodeFeaturePattern", T::kString, nullptr, R::kPattern},
         }},
        {kField,
         {
             {"FieldName", T::kString, nullptr, R::kFieldName, true},
             {"PremiseOfField", T::kString, nullptr, R::kPremise},
             {"IsFieldOptional", T::kInteger},
             {"Location", T::kObject, kLocation},
             {"ChildFields", T::kObjectList, kField},
             {"Validation", T::kObjectArray, kValidationLevel},
             {"MapTableName", T::kString, nullptr, R::kMapTable},
             {"ChildFieldSeparator", T::kObject, kChildSeparator},
             {"IsItemArray", T::kBoolean},
         }},
        {kLocation,
         {
             {"OptionCombinationType", T::kString, nullptr, R::kPlain, false,
              {"PriorityOrder", "MutualVerification", "Voting"}},
             {"Options", T::kObjectList, kOption},
             {"PostProcess", T::kObjectArray, kStepLevel},
         }},
        {kOption,
         {
             {"PremiseOfOption", T::kString, nullptr, R::kPremise},
             {"XMLKey", T::kString},
             {"JSONKey", T::kString},
             {"LengthOfInterest", T::kInteger},
             {"OffsetReference", T::kObjectArray, kOffsetReference},
             {"Separator", T::kObjectArray, kSeparator},
         }},
        {kOffsetReference,
         {
             {"ReferenceField", T::kString, nullptr, R::kOffsetReference},
             {"OffsetFrom", T::kString, nullptr, R::kPlain, false, {"RefFieldStringStart", "RefFieldStringEnd"}},
             {"OffsetTo", T::kString, nullptr, R::kPlain, false, {"ThisFieldStringStart", "ThisFieldStringEnd"}},
             {"Offset", T::kInteger},
         }},
        {kSeparator,
         {
             {"Position", T::kString, nullptr, R::kPlain, false, startOrEnd},
             {"IncludedInField", T::kBoolean},
             {"Options", T::kStringArray},
             {"RegEx", T::kString, nullptr, R::kSearchPattern},
         }},
        {kChildSeparator,
         {
             {"Position", T::kString, nullptr, R::kPlain, true, startOrEnd},
             {"IncludedInField", T::kBoolean},
             {"DefaultSeparator", T::kString},
             {"SourceField", T::kString, nullptr, R::kSourceField},
         }},
        {kValidationLevel,
         {
             {"Type", T::kString, nullptr, R::kPlain, false, {"Checksum", "Certification", "RegEx", "Length"}},
             {"RequiredFields", T::kStringList, nullptr, R::kFieldPath},
             {"CertificatePath", T::kString},
             {"RegEx", T::kString, nullptr, R::kPattern},
             {"FunctionName", T::kString, nullptr, R::kCheckFunction},
             {"PremiseOfValidation", T::kString, nullptr, R::kPremise},
             {"InputType", T::kString, nullptr, R::kPlain, false, {"VIT_FIELD_RAW_STRING", "VIT_FIELD_VALUE"}},
         }},
        {kStepLevel, StepKeys()},
        {kPreProcess, StepKeys()},
    };
}

std::string Folded(const std::string& text) {
    std::string folded = text;
    for (char& c : folded) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return folded;
}

size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

}  // namespace

const std::vector<LevelSchema>& SpecificationSchema() {
    static const std::vector<LevelSchema> schema = MakeSchema();
    return schema;
}

const LevelSchema* FindLevel(const std::string& name) {
    for (const LevelSchema& level : SpecificationSchema())
        if (name == level.name) return &level;
    return nullptr;
}

const KeySchema* FindKey(const LevelSchema& level, const std::string& key) {
    for (const KeySchema& entry : level.keys)
        if (key == entry.key) return &entry;
    return nullptr;
}

std::string Nearest(const std::vector<std::string>& known, const std::string& text) {
    std::string best;
    size_t bestDistance = std::string::npos;
    for (const std::string& candidate : known) {
        const size_t distance = EditDistance(Folded(candidate), Folded(text));
        if (distance < bestDistance) {
            best = candidate;
            bestDistance = distance;
        }
    }
    return best;
}

std::string NearestKey(const LevelSchema& level, const std::string& key) {
    std::vector<std::string> keys;
    for (const KeySchema& entry : level.keys) keys.push_back(entry.key);
    return Nearest(keys, key);
}

}  // namespace sftres_pack
