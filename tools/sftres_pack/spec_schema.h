// Every key a code specification may hold, level by level, with the type
// the library reads it as and what its text means. The one list that
// "sftres-pack --check" knows; a test compares it with the library's readers.
#pragma once

#include <string>
#include <vector>

namespace sftres_pack {

enum class ValueType {
    kString,
    kInteger,             // an integral number (1.0 counts)
    kBoolean,
    kObject,              // an object of the key's level
    kObjectList,          // an array of objects of the level, or an object whose member values are
    kObjectArray,         // an array of objects of the level
    kStringArray,         // an array of strings
    kStringList,          // an array of strings, or an object whose member values are
    kArray,               // any array ("Parameters": each element's text form)
    kSubstringArguments,  // an array of one or two integers
    kTwoStrings,          // an array of exactly two strings
    kPatternAndJoiner,    // an array of one or two strings: a searched pattern, then a joiner
};

// What a string value names, for the checks beyond its type.
enum class TextRole {
    kPlain,
    kPattern,             // a regular expression the whole text must match
    kSearchPattern,       // a regular expression searched for in the text
    kPremise,             // "name=pattern" terms joined by "&&" or "||"
    kFieldPath,           // a field looked up by dotted name, any letter case
    kOffsetReference,     // "fullCodeString", the parent or a sibling, exact name
    kSourceField,         // a field declared before this point
    kCheckFunction,       // a check of the dedicated library
    kConversionFunction,  // a conversion of the dedicated library
    kMapTable,            // a table of the map file
    kFieldName,
};

struct KeySchema {
    const char* key;
    ValueType type;
    const char* level = nullptr;  // the level of the value's objects
    TextRole role = TextRole::kPlain;
    bool required = false;
    std::vector<std::string> values = {};  // the texts the library knows, when it knows only some
};

struct LevelSchema {
    const char* name;
    std::vector<KeySchema> keys;
};

// Level names as the messages use them.
extern const char kSpecificationLevel[];
extern const char kStepLevel[];
extern const char kValidationLevel[];

const std::vector<LevelSchema>& SpecificationSchema();
// Null for an unknown name.
const LevelSchema* FindLevel(const std::string& name);
const KeySchema* FindKey(const LevelSchema& level, const std::string& key);

// The key of the level nearest to an unknown one (edit distance, ignoring
// ASCII letter case).
std::string NearestKey(const LevelSchema& level, const std::string& key);
// The same over a list of texts.
std::string Nearest(const std::vector<std::string>& known, const std::string& text);

}  // namespace sftres_pack
