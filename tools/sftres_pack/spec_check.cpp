#include "tools/sftres_pack/spec_check.h"

#include "tools/sftres_pack/spec_schema.h"

#include "parser/engine/dedicated_function_kinds.h"
#include "parser/engine/json_access.h"
#include "parser/engine/premise.h"
#include "parser/engine/text_utils.h"
#include "parser/spec/code_template_base.h"
#include "parser/spec/json_reader.h"

#include <json/value.h>
#include <json/writer.h>

#include <cctype>
#include <cstdint>
#include <memory>

namespace sftres_pack {

namespace {

using korvanto::sft::DedicatedFunctionKind;
using korvanto::sft::ElementsOf;
using korvanto::sft::FindMember;
using korvanto::sft::IntegralValue;

constexpr char kRootFieldName[] = "fullCodeString";
// A premise pattern that tests whether a field found nothing.
constexpr char kNotFoundMarker[] = "SFT_FIELD_NOT_FOUND";

// One declared field, as the library's field tree will hold it.
struct Field {
    std::string name;
    Field* parent = nullptr;
    std::vector<std::unique_ptr<Field>> children;
    bool isGrouping = false;  // "ChildFields" without "Location"
};

// A text that names something known only once the whole document is read.
struct Reference {
    std::string path;
    TextRole role;
    std::string text;
    const Field* field;  // the declaration it stands in
};

std::string Quoted(const std::string& text) { return Json::valueToQuotedString(text.c_str()); }

// "a field declaration", "an option".
std::string WithArticle(const std::string& name) {
    const bool vowel = !name.empty() && std::string("aeiouAEIOU").find(name[0]) != std::string::npos;
    return (vowel ? "an " : "a ") + name;
}

std::string MemberPath(const std::string& path, const std::string& key) {
    bool identifier = !key.empty() && !std::isdigit(static_cast<unsigned char>(key[0]));
    for (char c : key) identifier = identifier && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    return identifier ? path + "." + key : path + "[" + Quoted(key) + "]";
}

std::string ElementPath(const std::string& path, const Json::Value& list, Json::ValueConstIterator it) {
    return list.isArray() ? path + "[" + std::to_string(it.index()) + "]" : MemberPath(path, it.name());
}

const char* TypeName(const Json::Value& value) {
    switch (value.type()) {
    case Json::nullValue: return "null";
    case Json::intValue:
    case Json::uintValue:
    case Json::realValue: return "a number";
    case Json::stringValue: return "a string";
    case Json::booleanValue: return "a boolean";
    case Json::arrayValue: return "an array";
    case Json::objectValue: return "an object";
    }
    return "a value";
}

const char* ExpectedTypeName(ValueType type) {
    switch (type) {
    case ValueType::kString: return "a string";
    case ValueType::kInteger: return "an integer";
    case ValueType::kBoolean: return "true or false";
    case ValueType::kObject: return "an object";
    case ValueType::kObjectList: return "an array or an object of objects";
    case ValueType::kObjectArray: return "an array of objects";
    case ValueType::kStringArray: return "an array of strings";
    case ValueType::kStringList: return "an array of strings";
    case ValueType::kArray: return "an array";
    case ValueType::kSubstringArguments: return "an array of one or two integers";
    case ValueType::kTwoStrings: return "an array of two strings";
    case ValueType::kPatternAndJoiner: return "an array of a pattern and an optional joiner (strings)";
    }
    return "another value";
}

bool IsIntegral(const Json::Value& value) {
    int64_t ignored = 0;
    return IntegralValue(value, ignored);
}

std::string FoldAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
}

// The library numbers the children of item-array items ("name1", "name2"),
// so a name may carry digits after a declared one.
bool NameMatches(const Field& field, const std::string& foldedName) {
    const std::string declared = FoldAscii(field.name);
    if (foldedName.compare(0, declared.size(), declared) != 0) return false;
    for (size_t i = declared.size(); i < foldedName.size(); ++i)
        if (!std::isdigit(static_cast<unsigned char>(foldedName[i]))) return false;
    return true;
}

// The library's lookup by dotted name: the first segment anywhere in the
// tree (pre-order), each further one among the children of the one before.
const Field* FindDeclared(const Field& root, const std::string& name) {
    const std::vector<std::string> segments = korvanto::sft::SplitByString(name, ".");
    if (segments.empty()) return nullptr;
    const std::string first = FoldAscii(segments.front());
    const Field* current = nullptr;
    std::vector<const Field*> pending{&root};
    while (!pending.empty() && !current) {
        const Field* field = pending.back();
        pending.pop_back();
        if (NameMatches(*field, first)) current = field;
        for (auto it = field->children.rbegin(); it != field->children.rend(); ++it) pending.push_back(it->get());
    }
    for (size_t i = 1; i < segments.size() && current; ++i) {
        const Field* below = nullptr;
        for (const auto& child : current->children)
            if (!below && NameMatches(*child, FoldAscii(segments[i]))) below = child.get();
        current = below;
    }
    return current;
}

class SpecChecker {
public:
    explicit SpecChecker(std::string folder) : folder_(std::move(folder)) { root_.name = kRootFieldName; }

    std::vector<Finding> Run(const std::string& text) {
        Json::Value document;
        std::string error;
        if (!ReadSpecificationJson(text, document, error)) {
            Report("$", error);
        } else {
            ReadTopLevel(document);
            CheckObject(*FindLevel(kSpecificationLevel), document, "$", &root_);
            ResolveReferences();
        }
        return std::move(findings_);
    }

private:
    void Report(const std::string& path, const std::string& message) { findings_.push_back({path, message}); }

    // What the checks of the deeper levels need from the top: the library
    // that functions live in and the map file's tables.
    void ReadTopLevel(const Json::Value& document) {
        hasLibrary_ = korvanto::sft::ReadString(document, "DedicatedLibrary", library_);
        if (!korvanto::sft::ReadString(document, "MapFile", mapFile_)) return;
        hasMapFile_ = true;
        std::string text;
        const std::string path = folder_ + mapFile_ + ".txt";
        if (korvanto::sft::ReadWholeFile(path, text) != 0) {
            Report("$.MapFile", "the map file " + Quoted(mapFile_ + ".txt") + " is not in " +
                                    (folder_.empty() ? std::string("the current folder") : folder_) +
                                    ", so the specification does not load");
            mapFileMissing_ = true;
            return;
        }
        korvanto::sft::CCodeTemplateBase tables;
        korvanto::sft::ParseMapFile(tables, text);
        for (const auto& table : tables.mapTables) mapTables_.push_back(table.first);
    }

    void CheckObject(const LevelSchema& level, const Json::Value& object, const std::string& path, Field* field) {
        for (auto it = object.begin(); it != object.end(); ++it) {
            const std::string key = it.name();
            const KeySchema* schema = FindKey(level, key);
            if (!schema) {
                Report(MemberPath(path, key), "unknown key " + Quoted(key) + " in " + WithArticle(level.name) +
                                                  " (nearest known key: " + Quoted(NearestKey(level, key)) + ")");
            } else if (key != "ChildFields") {
                CheckMember(*schema, *it, MemberPath(path, key), field);
            }
        }
        for (const KeySchema& schema : level.keys) {
            if (schema.required && !FindMember(object, schema.key))
                Report(path, WithArticle(level.name) + " needs " + Quoted(schema.key));
        }
        if (&level == FindLevel(kValidationLevel)) CheckRuleCompleteness(object, path);
        // Children are read after the field's own keys.
        if (const Json::Value* children = FindMember(object, "ChildFields"))
            if (const KeySchema* schema = FindKey(level, "ChildFields"))
                CheckMember(*schema, *children, MemberPath(path, "ChildFields"), field);
    }

    void CheckMember(const KeySchema& schema, const Json::Value& value, const std::string& path, Field* field) {
        if (!HasType(schema, value)) {
            Report(path, Quoted(schema.key) + " should be " + ExpectedTypeName(schema.type) + ", not " +
                             TypeName(value));
            return;
        }
        switch (schema.type) {
        case ValueType::kString:
            CheckString(schema, value.asString(), path, field);
            break;
        case ValueType::kInteger:
            CheckInteger(schema, value, path);
            break;
        case ValueType::kObject:
            CheckObject(*FindLevel(schema.level), value, path, field);
            break;
        case ValueType::kObjectList:
        case ValueType::kObjectArray:
            CheckObjects(schema, value, path, field);
            break;
        case ValueType::kStringArray:
        case ValueType::kStringList:
            for (auto it = value.begin(); it != value.end(); ++it)
                CheckListedString(schema, *it, ElementPath(path, value, it), field);
            break;
        case ValueType::kPatternAndJoiner:
            CheckPattern(value[0].asString(), true, path + "[0]");
            break;
        default:
            break;
        }
    }

    static bool HasType(const KeySchema& schema, const Json::Value& value) {
        switch (schema.type) {
        case ValueType::kString: return value.isString();
        case ValueType::kInteger: return IsIntegral(value);
        case ValueType::kBoolean: return value.isBool();
        case ValueType::kObject: return value.isObject();
        case ValueType::kObjectList:
        case ValueType::kStringList: return value.isArray() || value.isObject();
        case ValueType::kObjectArray:
        case ValueType::kStringArray: return value.isArray();
        case ValueType::kArray:
            if (!value.isArray()) return false;
            for (const Json::Value& element : value)
                if (element.isArray() || element.isObject()) return false;
            return true;
        case ValueType::kSubstringArguments:
            return value.isArray() && (value.size() == 1 || value.size() == 2) && IsIntegral(value[0]) &&
                   (value.size() == 1 || IsIntegral(value[1]));
        case ValueType::kTwoStrings:
            return value.isArray() && value.size() == 2 && value[0].isString() && value[1].isString();
        case ValueType::kPatternAndJoiner:
            return value.isArray() && (value.size() == 1 || value.size() == 2) && value[0].isString() &&
                   (value.size() == 1 || value[1].isString());
        }
        return false;
    }

    void CheckInteger(const KeySchema& schema, const Json::Value& value, const std::string& path) {
        int64_t number = 0;
        IntegralValue(value, number);
        if (std::string(schema.key) == "LengthOfInterest" && number < 1)
            Report(path, "\"LengthOfInterest\" below 1 fails every parse of the specification");
    }

    void CheckObjects(const KeySchema& schema, const Json::Value& list, const std::string& path, Field* field) {
        if (schema.type == ValueType::kObjectList && list.empty()) {
            Report(path, Quoted(schema.key) + " has no elements");
            return;
        }
        const LevelSchema& level = *FindLevel(schema.level);
        const bool declarations = std::string(schema.key) == "Fields" || std::string(schema.key) == "ChildFields";
        for (auto it = list.begin(); it != list.end(); ++it) {
            const std::string elementPath = ElementPath(path, list, it);
            if (!it->isObject()) {
                Report(elementPath, WithArticle(level.name) + " should be an object, not " + TypeName(*it));
            } else if (declarations) {
                DeclareField(level, *it, elementPath, *field);
            } else {
                CheckObject(level, *it, elementPath, field);
            }
        }
    }

    // Declarations of one name at one level describe one field.
    void DeclareField(const LevelSchema& level, const Json::Value& declaration, const std::string& path,
                      Field& parent) {
        std::string name;
        if (!korvanto::sft::ReadString(declaration, "FieldName", name) || name.empty()) {
            Report(path, "a field declaration without a \"FieldName\" text is skipped, its \"ChildFields\" too");
            return;
        }
        Field* field = nullptr;
        for (const auto& child : parent.children)
            if (!field && child->name == name) field = child.get();
        if (!field) {
            parent.children.push_back(std::make_unique<Field>());
            field = parent.children.back().get();
            field->name = name;
            field->parent = &parent;
        }
        if (!FindMember(declaration, "Location") && FindMember(declaration, "ChildFields")) field->isGrouping = true;
        CheckObject(level, declaration, path, field);
    }

    void CheckListedString(const KeySchema& schema, const Json::Value& element, const std::string& path, Field* field) {
        if (!element.isString()) {
            Report(path, "an element of " + Quoted(schema.key) + " should be a string, not " + TypeName(element));
            return;
        }
        CheckString(schema, element.asString(), path, field);
    }

    void CheckString(const KeySchema& schema, const std::string& text, const std::string& path, Field* field) {
        if (!schema.values.empty()) {
            bool known = false;
            for (const std::string& value : schema.values) known = known || value == text;
            if (!known) {
                Report(path, Quoted(text) + " is not a value of " + Quoted(schema.key) +
                                 " (nearest: " + Quoted(Nearest(schema.values, text)) + ")");
            }
            return;
        }
        switch (schema.role) {
        case TextRole::kPremise:
            CheckPremise(text, path, field);
            break;
        case TextRole::kFieldName:
            if (text.find('.') != std::string::npos)
                Report(path, "a field name with \".\" fails every parse of the specification");
            break;
        case TextRole::kSourceField:
            // Read with the field's own keys: only fields declared before it are found.
            if (!FindDeclared(root_, text)) Report(path, Quoted(text) + " names no field declared before it");
            break;
        case TextRole::kCheckFunction:
        case TextRole::kConversionFunction:
            CheckFunction(schema.role, text, path);
            break;
        case TextRole::kFieldPath:
        case TextRole::kOffsetReference:
        case TextRole::kMapTable:
            references_.push_back({path, schema.role, text, field});
            break;
        case TextRole::kPattern:
        case TextRole::kSearchPattern:
            CheckPattern(text, schema.role == TextRole::kSearchPattern, path);
            break;
        case TextRole::kPlain:
            break;
        }
    }

    void CheckPattern(const std::string& pattern, bool searched, const std::string& path) {
        if (!korvanto::sft::PatternCompiles(pattern, searched))
            Report(path, "the pattern " + Quoted(pattern) + " does not compile, so it never matches");
    }

    // Terms are cut at "&&" when there is one, else at "||"; a term's field
    // name stands before its "!=" or "=", a searched pattern after it.
    void CheckPremise(const std::string& premise, const std::string& path, const Field* field) {
        const std::string separator = premise.find("&&") != std::string::npos ? "&&" : "||";
        for (const std::string& term : korvanto::sft::SplitByString(premise, separator)) {
            std::string name;
            if (!korvanto::sft::PremiseTermName(term, name)) continue;
            references_.push_back({path, TextRole::kFieldPath, name, field});
            const size_t operatorLength = term.compare(name.size(), 2, "!=") == 0 ? 2 : 1;
            const std::string pattern = term.substr(name.size() + operatorLength);
            if (!pattern.empty() && pattern != kNotFoundMarker) CheckPattern(pattern, true, path);
        }
    }

    void CheckFunction(TextRole role, const std::string& name, const std::string& path) {
        if (!hasLibrary_) {
            Report(path, "the function " + Quoted(name) + " needs the specification's \"DedicatedLibrary\"");
            return;
        }
        const DedicatedFunctionKind kind = korvanto::sft::DedicatedFunctionKindOf(library_, name);
        const bool wantsCheck = role == TextRole::kCheckFunction;
        std::string library = korvanto::sft::kOurDedicatedLibrary;
        if (kind == DedicatedFunctionKind::kNotCallable) {
            Report(path, library + " has no check or conversion " + Quoted(name));
        } else if (kind == DedicatedFunctionKind::kConversion && wantsCheck) {
            Report(path, Quoted(name) + " is a conversion; a \"Validation\" rule calls a check");
        } else if (kind == DedicatedFunctionKind::kCheck && !wantsCheck) {
            Report(path, Quoted(name) + " is a check; a step or \"PreProcess\" entry calls a conversion");
        }
    }

    // A rule without what its type needs always fails.
    void CheckRuleCompleteness(const Json::Value& rule, const std::string& path) {
        std::string type;
        if (!korvanto::sft::ReadString(rule, "Type", type)) {
            Report(path, "a \"Validation\" entry without \"Type\" always fails");
            return;
        }
        std::vector<const char*> needs;
        if (type == "Checksum") needs = {"RequiredFields", "FunctionName"};
        if (type == "Certification") needs = {"RequiredFields", "FunctionName", "CertificatePath"};
        if (type == "Length") needs = {"RequiredFields"};
        if (type == "RegEx") needs = {"RegEx"};
        for (const char* key : needs) {
            const Json::Value* value = FindMember(rule, key);
            if (!value || (value->isArray() && value->empty()))
                Report(path, "a " + Quoted(type) + " rule without " + Quoted(key) + " always fails");
        }
    }

    void ResolveReferences() {
        for (const Reference& reference : references_) {
            switch (reference.role) {
            case TextRole::kFieldPath:
                if (!FindDeclared(root_, reference.text))
                    Report(reference.path, Quoted(reference.text) + " names no declared field");
                break;
            case TextRole::kOffsetReference:
                ResolveOffsetReference(reference);
                break;
            case TextRole::kMapTable:
                ResolveMapTable(reference);
                break;
            default:
                break;
            }
        }
    }

    // The locator counts offsets from the whole text, the parent or a
    // sibling, each named exactly. The children of a grouping field are
    // located in its parent's text, as that parent's children.
    void ResolveOffsetReference(const Reference& reference) {
        const Field* parent = reference.field->parent;
        while (parent && parent->isGrouping && parent->parent) parent = parent->parent;
        if (reference.text == kRootFieldName || (parent && parent->name == reference.text)) return;
        if (parent)
            for (const auto& sibling : parent->children)
                if (sibling->name == reference.text) return;
        Report(reference.path, Quoted(reference.text) + " is not \"fullCodeString\", the parent field or a sibling");
    }

    void ResolveMapTable(const Reference& reference) {
        if (!hasMapFile_) {
            Report(reference.path,
                   "the map table " + Quoted(reference.text) + " needs the specification's \"MapFile\"");
            return;
        }
        if (mapFileMissing_) return;
        for (const std::string& table : mapTables_)
            if (table == reference.text) return;
        const std::string nearest =
            mapTables_.empty() ? "" : " (nearest: " + Quoted(Nearest(mapTables_, reference.text)) + ")";
        Report(reference.path,
               "the map file " + Quoted(mapFile_ + ".txt") + " has no table " + Quoted(reference.text) + nearest);
    }

    std::string folder_;
    Field root_;
    std::vector<Reference> references_;
    std::vector<Finding> findings_;
    std::string library_;
    bool hasLibrary_ = false;
    std::string mapFile_;
    bool hasMapFile_ = false;
    bool mapFileMissing_ = false;
    std::vector<std::string> mapTables_;
};

// jsoncpp's message in one line: "Line 3, Column 5: Syntax error: ...".
std::string OneLine(const std::string& message) {
    std::string line;
    for (std::string part : korvanto::sft::SplitByChar(message, '\n')) {
        const size_t start = part.find_first_not_of("* ");
        if (start == std::string::npos) continue;
        line += (line.empty() ? "" : ": ") + part.substr(start);
    }
    return line;
}

}  // namespace

bool ReadSpecificationJson(const std::string& text, Json::Value& root, std::string& error) {
    std::string message;
    if (!korvanto::sft::ParseJsonText(text, root, message)) {
        error = "not JSON: " + OneLine(message);
        return false;
    }
    if (!root.isObject()) {
        error = std::string("JSON but ") + TypeName(root) + ", not the object a specification is";
        return false;
    }
    return true;
}

std::vector<Finding> CheckSpecification(const std::string& text, const std::string& folder) {
    return SpecChecker(folder).Run(text);
}

}  // namespace sftres_pack
