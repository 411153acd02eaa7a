// What competing costs: a TD3 zone parsed by every shipped specification (the
// default setting) against the same zone parsed by the TD3 specification
// alone. The ratio of the two is the price that the other specifications add
// by giving up on a text that is not theirs.
#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

const std::string kTd3Zone =
    "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\nL898902C36UTO7408122F1204159ZE184226B<<<<<10\n";

void ParseRepeatedly(benchmark::State& state, korvanto::sft::CSifteron& parser) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(kTd3Zone.data());
    for (auto _ : state) {
        int code = 0;
        korvanto::sft::CParsedResultItem* result = parser.Parse(bytes, static_cast<int>(kTd3Zone.size()), nullptr, &code);
        if (!result) {
            state.SkipWithError("the TD3 zone gave no result");
            return;
        }
        result->Release();
    }
}

void BM_Td3ZoneAllShippedSpecifications(benchmark::State& state) {
    korvanto::sft::CSifteron parser;
    ParseRepeatedly(state, parser);
}
BENCHMARK(BM_Td3ZoneAllShippedSpecifications);

void BM_Td3ZoneTd3SpecificationAlone(benchmark::State& state) {
    korvanto::sft::CSifteron parser;
    char message[256] = "";
    if (parser.InitSettings("{\"SifteronTaskSettingOptions\":[{\"Name\":\"td3\",\"CodeSpecifications\":[\"MRZ_TD3\"]}]}",
                            message, sizeof message) != 0) {
        state.SkipWithError(message);
        return;
    }
    ParseRepeatedly(state, parser);
}
BENCHMARK(BM_Td3ZoneTd3SpecificationAlone);

}  // namespace
