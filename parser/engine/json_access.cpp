#include "parser/engine/json_access.h"

#include "parser/engine/number_text.h"


namespace korvanto {
namespace sft {

bool ReadString(const Json::Value& value, const char* key, std::string& out) {
    const Json::Value* member = FindMember(value, key);
    if (member == nullptr || !member->isString()) return false;
    out = member->asString();
    return true;
}

bool IntegralValue(const Json::Value& value, int64_t& out) {
    if (!value.isIntegral()) return false;
    if (value.isInt64()) {
        out = value.asInt64();
    } else if (value.isUInt64()) {
        out = INT64_MAX;
    } else {
        // An integral real outside the int64 range.
        out = value.asDouble() < 0 ? INT64_MIN : INT64_MAX;
    }
    return true;
}

bool ReadInt(const Json::Value& value, const char* key, int& out) {
    const Json::Value* member = FindMember(value, key);
    int64_t number = 0;
    if (member == nullptr || !IntegralValue(*member, number)) return false;
    out = ClampToInt(number);
    return true;
}

std::vector<const Json::Value*> ElementsOf(const Json::Value& value) {
    std::vector<const Json::Value*> elements;
    if (value.isArray()) {
        for (Json::ArrayIndex i = 0; i < value.size(); ++i) elements.push_back(&value[i]);
    } else if (value.isObject()) {
        // jsoncpp keeps object members in byte order of their names.
        for (auto it = value.begin(); it != value.end(); ++it) elements.push_back(&*it);
    }
    return elements;
}

}  // namespace sft
}  // namespace korvanto
