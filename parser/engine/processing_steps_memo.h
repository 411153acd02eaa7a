// What the replacement steps of one template run made of texts: a field's
// "PostProcess" runs on the field and on every candidate of every option at
// every pass over its parent, mostly on texts it met before.
#pragma once

#include "parser/engine/shared_text.h"

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvanto {
namespace sft {

class CCodeTemplate;
struct ProcessingStep;

// Bounded: texts up to 64 KiB, 1 MiB of them, 8,192 entries and 64
// distinct steps in all; beyond that it starts afresh.
class StepResults {
public:
    // ApplyProcessingStep(spec, text, step). A replacement is made once per
    // text; the other steps every time (a conversion or a pattern search
    // must be: the dedicated library and the pattern work budget count
    // them).
    SharedText Apply(const CCodeTemplate& spec, const SharedText& text, const ProcessingStep& step);
    std::string Apply(const CCodeTemplate& spec, const std::string& text, const ProcessingStep& step);

private:
    // A replacement step met in this run; entries name it by its index.
    struct Step {
        int type;
        std::vector<std::string> args;
    };
    struct Entry {
        size_t step;
        std::string text;
        SharedText result;
    };

    // The result for text made before, or made now from it as SharedText
    // assignment shares it (source is text's own shared form).
    SharedText Result(const CCodeTemplate& spec, std::string_view text, const ProcessingStep& step,
                      SharedText source);
    size_t IndexOf(const ProcessingStep& step);
    const Entry* Find(size_t key, size_t stepIndex, std::string_view text) const;
    void Add(size_t key, Entry entry);
    void Clear();

    std::vector<Step> steps_;
    // The step met last: a field's step runs over all its candidates in turn.
    size_t lastStep_ = 0;
    std::unordered_multimap<size_t, Entry> entries_;
    size_t bytes_ = 0;
};

}  // namespace sft
}  // namespace korvanto
