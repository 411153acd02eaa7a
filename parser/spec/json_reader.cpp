#include "parser/spec/json_reader.h"

#include <json/reader.h>

#include <cstring>
#include <exception>

namespace korvanto {
namespace sft {

bool ParseJsonText(const std::string& text, Json::Value& root) {
    try {
        Json::Reader reader;
        return reader.parse(text.data(), text.data() + text.size(), root, true);
    } catch (const std::exception&) {
        root = Json::Value();
        return false;
    }
}

const Json::Value* FindMember(const Json::Value& object, const char* key) {
    if (!object.isObject() || !key) return nullptr;
    return object.find(key, key + std::strlen(key));
}

}  // namespace sft
}  // namespace korvanto
