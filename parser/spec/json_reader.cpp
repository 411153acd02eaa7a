#include "parser/spec/json_reader.h"

#include <json/reader.h>

#include <cstring>
#include <exception>

namespace korvanto {
namespace sft {

namespace {

// jsoncpp reports a nesting deeper than it allows by throwing.
bool Parse(const std::string& text, Json::Value& root, std::string* error) {
    Json::Reader reader;
    try {
        if (reader.parse(text.data(), text.data() + text.size(), root, true)) return true;
        if (error) *error = reader.getFormattedErrorMessages();
    } catch (const std::exception& exception) {
        root = Json::Value();
        if (error) *error = exception.what();
    }
    return false;
}

}  // namespace

bool ParseJsonText(const std::string& text, Json::Value& root) {
    return Parse(text, root, nullptr);
}

bool ParseJsonText(const std::string& text, Json::Value& root, std::string& error) {
    return Parse(text, root, &error);
}

const Json::Value* FindMember(const Json::Value& object, const char* key) {
    if (!object.isObject() || !key) return nullptr;
    return object.find(key, key + std::strlen(key));
}

}  // namespace sft
}  // namespace korvanto
