#include "dedicated/south_africa/compact_json.h"

#include "common/json_text.h"

namespace korvanto {
namespace sftv {

std::string WriteCompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation also drops the blanks around colons and after
    // commas, which gives the single-line form byte for byte.
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["enableYAMLCompatibility"] = false;
    builder["dropNullPlaceholders"] = false;
    std::string text = WriteJsonKeepingBytes(builder, value);
    text += '\n';
    return text;
}

}  // namespace sftv
}  // namespace korvanto
