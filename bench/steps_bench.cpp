// Throughput of "ReplaceAll": a replacement that cannot meet the search text
// again (line ends to markup), one whose output is searched again (runs of
// blanks collapsed), and the short field values most steps see.
#include "parser/engine/processing_steps.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

using korvanto::sft::ApplyProcessingStep;
using korvanto::sft::CCodeTemplate;
using korvanto::sft::ProcessingStep;

void RunReplaceAll(benchmark::State& state, const std::string& text, const std::string& search,
                   const std::string& replacement) {
    CCodeTemplate spec;
    ProcessingStep step;
    step.type = korvanto::sft::PST_REPLACE_ALL;
    step.args = {search, replacement};
    for (auto _ : state) benchmark::DoNotOptimize(ApplyProcessingStep(spec, text, step));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

std::string Repeat(const std::string& piece, int times) {
    std::string out;
    for (int i = 0; i < times; ++i) out += piece;
    return out;
}

void BM_ReplaceAllLineEnds(benchmark::State& state) {
    RunReplaceAll(state, Repeat("DAQ1234567\n", 20000), "\n", "<br/>\t");
}
BENCHMARK(BM_ReplaceAllLineEnds);

void BM_ReplaceAllCollapseBlanks(benchmark::State& state) {
    RunReplaceAll(state, Repeat("x   ", 200000), "  ", " ");
}
BENCHMARK(BM_ReplaceAllCollapseBlanks);

void BM_ReplaceAllShortField(benchmark::State& state) {
    RunReplaceAll(state, "ERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<", "<", " ");
}
BENCHMARK(BM_ReplaceAllShortField);

}  // namespace
