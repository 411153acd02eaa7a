// The README's example as a host would write it; exits non-zero when the
// library does not answer as the README says.
#include "KorvantoSifteron.h"
#include "KorvantoSifteronResult.h"

#include <cstdio>
#include <cstring>

int main() {
    void* parser = SFT_CreateInstance();
    char message[256] = "";
    const int code = SFT_InitSettings(
        parser, "{\"SifteronTaskSettingOptions\":[{\"Name\":\"mrz\",\"CodeSpecifications\":[\"MRZ_TD3\"]}]}",
        message, sizeof message);
    if (code != 0 || std::strcmp(message, "OK.") != 0) {
        std::fprintf(stderr, "settings: %d %s\n", code, message);
        return 1;
    }

    const unsigned char text[] =
        "P<UTOERIKSSON<<ANNA<MARIA<<<<<<<<<<<<<<<<<<<\n"
        "L898902C36UTO7408122F1204159ZE184226B<<<<<10";
    int error = 0;
    void* item = SFT_Parse(parser, text, sizeof text - 1, "mrz", &error);
    auto* record = static_cast<korvanto::basic_structures::KTRItemBase*>(item);
    auto* result = dynamic_cast<korvanto::sft::CParsedResultItem*>(record);
    SFT_DestroyInstance(parser);
    if (!result) {
        std::fprintf(stderr, "no result: %d\n", error);
        return 1;
    }
    const char* number = result->GetFieldValue("documentnumber");
    const bool ok = number && std::strcmp(number, "L898902C3") == 0 &&
                    result->GetFieldValidationStatus("DocumentNumber") == 1 && result->GetJsonString()[0] == '{';
    record->release();
    return ok ? 0 : 1;
}
