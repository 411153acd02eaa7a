// Throughput of the pieces every parse leans on: pattern matching with the
// compiled-pattern cache, against std::regex as the peer, and Base64
// decoding of resource text.
#include "common/base64.h"
#include "parser/engine/text_utils.h"

#include <benchmark/benchmark.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Pattern cases run beside std::regex with ECMAScript, the grammar both
// read, so that the ratio shows what PCRE2 gains on the same work.
const char kMrzLine[] = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
const char kMrzPattern[] = "[A-Z0-9<]{9}[0-9][A-Z<]{3}[0-9]{6}.*";
const char kAttributePattern[] = "[\\w]+?=\"[\\s\\S]*?\"";

std::string Fields() {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "field" + std::to_string(i) + ";";
    return text;
}

std::string Attributes() {
    std::string text = "<PVC";
    for (int i = 0; i < 60; ++i) text += " name" + std::to_string(i) + "=\"value " + std::to_string(i) + "\"";
    return text + "/>";
}

void BM_RegexFullMatchCached(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(korvanto::sft::RegexFullMatch(kMrzLine, kMrzPattern));
}
BENCHMARK(BM_RegexFullMatchCached);

void BM_StdRegexFullMatch(benchmark::State& state) {
    const std::regex pattern(kMrzPattern, std::regex::ECMAScript);
    const std::string line = kMrzLine;
    for (auto _ : state) benchmark::DoNotOptimize(std::regex_match(line, pattern));
}
BENCHMARK(BM_StdRegexFullMatch);

// What a parse pays for its first match of a pattern on a text: the steps
// counted, and a match data made for the parse.
void BM_RegexFullMatchInBudget(benchmark::State& state) {
    for (auto _ : state) {
        korvanto::sft::PatternWorkBudget budget(1LL << 62);
        benchmark::DoNotOptimize(korvanto::sft::RegexFullMatch(kMrzLine, kMrzPattern));
    }
}
BENCHMARK(BM_RegexFullMatchInBudget);

// The same match asked again in one parse: the budget's record answers.
void BM_RegexFullMatchAskedAgain(benchmark::State& state) {
    korvanto::sft::PatternWorkBudget budget(1LL << 62);
    for (auto _ : state) benchmark::DoNotOptimize(korvanto::sft::RegexFullMatch(kMrzLine, kMrzPattern));
}
BENCHMARK(BM_RegexFullMatchAskedAgain);

void BM_RegexSearchAll(benchmark::State& state) {
    const std::string text = Fields();
    for (auto _ : state) benchmark::DoNotOptimize(korvanto::sft::RegexSearchAll(text, "\\d+"));
}
BENCHMARK(BM_RegexSearchAll);

void BM_RegexSearchAllLazy(benchmark::State& state) {
    const std::string text = Attributes();
    for (auto _ : state) benchmark::DoNotOptimize(korvanto::sft::RegexSearchAll(text, kAttributePattern));
}
BENCHMARK(BM_RegexSearchAllLazy);

void BM_StdRegexSearchAllLazy(benchmark::State& state) {
    const std::regex pattern(kAttributePattern, std::regex::ECMAScript);
    const std::string text = Attributes();
    for (auto _ : state) {
        std::vector<std::string> matches;
        for (std::sregex_iterator it(text.begin(), text.end(), pattern), end; it != end; ++it)
            matches.push_back(it->str());
        benchmark::DoNotOptimize(matches);
    }
}
BENCHMARK(BM_StdRegexSearchAllLazy);

// A pattern met for the first time: translated and compiled once, then
// served from the cache.
void BM_RegexFirstUse(benchmark::State& state) {
    int serial = 0;
    for (auto _ : state) {
        const std::string pattern = "[A-Z0-9<]{9}[0-9][A-Z<]{3}(?:\\d{6}|<{6})" + std::to_string(serial++);
        benchmark::DoNotOptimize(korvanto::sft::RegexFullMatch(kMrzLine, pattern));
    }
}
BENCHMARK(BM_RegexFirstUse);

void BM_StdRegexCompile(benchmark::State& state) {
    for (auto _ : state)
        benchmark::DoNotOptimize(std::regex("[A-Z0-9<]{9}[0-9][A-Z<]{3}(?:\\d{6}|<{6})", std::regex::ECMAScript));
}
BENCHMARK(BM_StdRegexCompile);

void BM_Base64Decode(benchmark::State& state) {
    std::string bytes(static_cast<size_t>(state.range(0)), '\x5a');
    CBase64 codec;
    codec.Encode(reinterpret_cast<const unsigned char*>(bytes.data()), static_cast<unsigned int>(bytes.size()));
    const std::string text = codec.GetText();
    for (auto _ : state) {
        codec.Decode(text.data(), static_cast<unsigned int>(text.size()));
        benchmark::DoNotOptimize(codec.GetBinary());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_Base64Decode)->Arg(4096)->Arg(1 << 20);

}  // namespace
