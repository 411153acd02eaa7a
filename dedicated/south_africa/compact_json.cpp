#include "dedicated/south_africa/compact_json.h"

namespace korvanto {
namespace sftv {

std::string WriteCompactJson(const Json::Value& value) {
    Json::StreamWriterBuilder builder;
    // An empty indentation also drops the blanks around colons and after
    // commas, which gives the single-line form byte for byte.
    builder["indentation"] = "";
    builder["commentStyle"] = "None";
    builder["emitUTF8"] = false;
    builder["enableYAMLCompatibility"] = false;
    builder["dropNullPlaceholders"] = false;
    std::string text = Json::writeString(builder, value);
    text += '\n';
    return text;
}

}  // namespace sftv
}  // namespace korvanto
