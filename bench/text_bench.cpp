// Throughput of the pieces every parse leans on: pattern matching with the
// compiled-pattern cache and Base64 decoding of resource text.
#include "common/base64.h"
#include "parser/engine/text_utils.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

void BM_RegexFullMatchCached(benchmark::State& state) {
    const std::string line = "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    for (auto _ : state)
        benchmark::DoNotOptimize(korvanto::sft::RegexFullMatch(line, "[A-Z0-9<]{9}[0-9][A-Z<]{3}[0-9]{6}.*"));
}
BENCHMARK(BM_RegexFullMatchCached);

void BM_RegexSearchAll(benchmark::State& state) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += "field" + std::to_string(i) + ";";
    for (auto _ : state) benchmark::DoNotOptimize(korvanto::sft::RegexSearchAll(text, "\\d+"));
}
BENCHMARK(BM_RegexSearchAll);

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
