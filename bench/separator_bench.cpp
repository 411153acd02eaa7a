// A line-oriented code text full of separators: 800 lines, 40 of which carry a
// field's tag; every field is cut from its tag to the next line feed, so each
// field's separators pair with every later line end.
#include "parser/engine/field_tree.h"
#include "parser/engine/records.h"

#include <benchmark/benchmark.h>
#include <json/reader.h>
#include <json/value.h>

#include <memory>
#include <sstream>
#include <string>

namespace {

constexpr int kLines = 800;
constexpr int kFields = 40;

std::string TagOf(int field) {
    return std::string("D") + static_cast<char>('A' + field / 26) + static_cast<char>('A' + field % 26);
}

// 800 lines of about 45 bytes (36 KB); the declared tags open lines spread
// over the whole text, the other lines carry undeclared tags.
std::string LineText() {
    std::string text;
    for (int line = 0; line < kLines; ++line) {
        const bool declared = line % (kLines / kFields) == 0;
        text += declared ? TagOf(line / (kLines / kFields)) : "ZZ" + std::to_string(line % 10);
        text += "VALUE" + std::to_string(100000 + line) + " OF A LINE WITH SOME MORE TEXT\n";
    }
    return text;
}

Json::Value LineFields() {
    std::string fields = "[";
    for (int field = 0; field < kFields; ++field) {
        if (field) fields += ",";
        fields += R"({"FieldName": "F)" + std::to_string(field) +
                  R"(", "Location": {"Options": [{"Separator": [{"Position": "Start", "Options": [")" + TagOf(field) +
                  R"("]}, {"Position": "End", "Options": ["\n"]}]}], "PostProcess": [{"Trim": true}]},)"
                  R"( "Validation": [{"Type": "RegEx", "RegEx": "VALUE[0-9]+ OF A LINE.*"}]})";
    }
    fields += "]";
    Json::Value value;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    reader->parse(fields.data(), fields.data() + fields.size(), &value, &errors);
    return value;
}

void BM_ManySeparatorLines(benchmark::State& state) {
    const std::string text = LineText();
    const Json::Value fields = LineFields();
    for (auto _ : state) {
        korvanto::sft::CCodeTemplate spec;
        spec.inputText = &text;
        std::string message;
        benchmark::DoNotOptimize(spec.Extract(fields, Json::Value(), message));
        const korvanto::sft::FieldNode* last = korvanto::sft::FindField("F39", spec.root.get());
        if (last == nullptr || last->value != "VALUE100780 OF A LINE WITH SOME MORE TEXT") {
            state.SkipWithError("the last field was not found");
            break;
        }
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ManySeparatorLines)->Unit(benchmark::kMillisecond);

}  // namespace
