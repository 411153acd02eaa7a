#include "tools/sifteron/result_output.h"

#include <json/reader.h>
#include <json/value.h>
#include <json/writer.h>

#include <cstdio>
#include <memory>

namespace sifteron {

using korvanto::sft::CParsedResultItem;

void PrintJson(const CParsedResultItem& item) { std::fputs(item.GetJsonString(), stdout); }

void PrintLabelledJson(const std::string& label, const CParsedResultItem& item) {
    std::string document = "{\n\t\"Input\" : " + Json::valueToQuotedString(label.c_str()) + ",\n\t\"Result\" : \n";
    // JSON texts hold no raw line feed inside a string, so indenting every
    // line nests the result one level deeper.
    const std::string result = item.GetJsonString();
    size_t start = 0;
    while (start < result.size()) {
        size_t end = result.find('\n', start);
        if (end == std::string::npos) end = result.size();
        document += '\t';
        document.append(result, start, end - start);
        document += '\n';
        start = end + 1;
    }
    document += "}\n";
    std::fputs(document.c_str(), stdout);
}

namespace {

const char* OrNone(const char* text) { return text ? text : "(none)"; }

bool AnyFailed(const Json::Value& value) {
    if (value.isObject()) {
        static const char kKey[] = "ValidationStatus";
        const Json::Value* status = value.find(kKey, kKey + sizeof kKey - 1);
        if (status && status->isString() && status->asString() == "VS_FAILED") return true;
    }
    if (value.isObject() || value.isArray()) {
        for (const Json::Value& member : value)
            if (AnyFailed(member)) return true;
    }
    return false;
}

}  // namespace

bool PrintFields(const CParsedResultItem& item, const std::vector<std::string>& paths) {
    bool allFound = true;
    for (const std::string& path : paths) {
        const char* value = item.GetFieldValue(path.c_str());
        if (!value) {
            std::fprintf(stderr, "sifteron: field %s has no value\n", path.c_str());
            allFound = false;
            continue;
        }
        std::printf("%s\n\tValue: %s\n\tRawValue: %s\n\tMappingStatus: %d\n\tValidationStatus: %d\n",
                    path.c_str(), value, OrNone(item.GetFieldRawValue(path.c_str())),
                    item.GetFieldMappingStatus(path.c_str()), item.GetFieldValidationStatus(path.c_str()));
    }
    return allFound;
}

bool HasFailedField(const CParsedResultItem& item) {
    Json::Value root;
    Json::CharReaderBuilder builder;
    std::string errors;
    const std::string text = item.GetJsonString();
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    return reader->parse(text.data(), text.data() + text.size(), &root, &errors) && AnyFailed(root);
}

}  // namespace sifteron
