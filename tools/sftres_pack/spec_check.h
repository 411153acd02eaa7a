// "sftres-pack --check": what in a code specification the library would
// ignore, reject or never find, each with the JSON path where it stands.
#pragma once

#include <json/value.h>

#include <string>
#include <vector>

namespace sftres_pack {

struct Finding {
    std::string path;  // "$.Fields[0].Location.Options[1].LengthOfInterest"
    std::string message;
};

// Reads a specification's JSON text as the library does; false with one
// line saying why it is not a specification (jsoncpp's message with its line
// and column, or a root that is not an object).
bool ReadSpecificationJson(const std::string& text, Json::Value& root, std::string& error);

// Checks a specification's JSON text. Its map file ("MapFile" + ".txt") is
// read from folder, as the library reads it from the resource folder;
// folder ends with '/' or is empty for the current folder.
std::vector<Finding> CheckSpecification(const std::string& text, const std::string& folder);

}  // namespace sftres_pack
