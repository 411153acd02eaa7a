// What the replacement steps of one template run made of texts: a field's
// "PostProcess" runs on the field and on every candidate of every option at
// every pass over its parent, mostly on texts it met before.
#pragma once

#include "parser/engine/shared_list.h"
#include "parser/engine/shared_text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace korvanto {
namespace sft {

class CCodeTemplate;
class FieldNode;
struct LocationOption;
class OptionList;
struct ByteRewrite;
struct ProcessingStep;

// Bounded: texts up to 64 KiB, 1 MiB of them, 8,192 entries and 64
// distinct steps in all; beyond that it starts afresh. Besides, the last 8
// sources whose bytes a one-byte swap rewrote, each up to 64 KiB, and the
// fields of FieldTexts below, up to 4 MiB of texts.
class StepResults {
public:
    StepResults();
    ~StepResults();
    StepResults(const StepResults&) = delete;
    StepResults& operator=(const StepResults&) = delete;

    // A field's value and the values of its candidates, option by option.
    struct FieldTexts {
        std::string value;
        std::vector<SharedText> candidates;
        std::vector<size_t> counts;  // candidates per option
    };
    // A field's steps run again over the same texts at every pass over its
    // parent. Worth keeping when its steps depend on nothing but the texts
    // and it has candidates (a value alone costs less to process than to
    // look up: the caller runs those steps).
    static bool Keeps(const FieldNode& field);
    // When such a field holds the texts that the same steps met last time,
    // they become what those steps made of them, and the result is true.
    bool Replay(FieldNode& field) const;
    // The field's texts as its steps are about to meet them.
    static FieldTexts Capture(const FieldNode& field);
    // Keeps what the field's steps made of the texts captured before them.
    void Record(const FieldNode& field, FieldTexts before);

    // ApplyProcessingStep(spec, text, step). A replacement is made once per
    // text (a one-byte swap once per source the text is cut from); the other
    // steps every time (a conversion or a pattern search must be: the
    // dedicated library and the pattern work budget count them).
    SharedText Apply(const CCodeTemplate& spec, const SharedText& text, const ProcessingStep& step);
    // Apply on every candidate of every option, in place: a cut narrows
    // each text where it stands, and a text the step leaves as is keeps its
    // bytes untouched.
    void ApplyToCandidates(const CCodeTemplate& spec, OptionList& options,
                           const ProcessingStep& step);
    // The same on a field's value, in place where the step allows.
    void ApplyInPlace(const CCodeTemplate& spec, std::string& text, const ProcessingStep& step);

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
    // A source with each search byte swapped for the replacement: the
    // candidates cut from one parent text share it.
    struct KeptSwap {
        std::shared_ptr<const std::string> source;
        char search;
        char replacement;
        std::shared_ptr<const std::string> swapped;
    };

    // ApplyToCandidates for a step that rewrites bytes one by one: only
    // the texts that hold the byte change.
    void SwapBytesOfCandidates(const CCodeTemplate& spec, OptionList& options,
                               const ProcessingStep& step);
    // ApplyInPlace for a step other than a cut or a byte rewrite: kept
    // apart, a cut costs no more than a cut.
    void Rewrite(const CCodeTemplate& spec, std::string& text, const ProcessingStep& step);
    // text, which holds the search byte, with the swap made: the same
    // stretch of its swapped source.
    // The text after a step that is no cut and that changes the text.
    SharedText Rewritten(const CCodeTemplate& spec, const SharedText& text, const ProcessingStep& step);
    SharedText Swapped(const SharedText& text, const ByteRewrite& rewrite);
    // source with the swap made, kept for the texts cut from it; the
    // reference lasts until the next call.
    const std::shared_ptr<const std::string>& SwappedSource(const std::shared_ptr<const std::string>& source,
                                                            const ByteRewrite& rewrite);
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
    // What a field's steps made of the texts it held.
    struct KeptField {
        // Holding the list keeps its address for this list alone (a list
        // that a prepared tree keeps lives as long as the tree, longer than
        // the run).
        SharedList<ProcessingStep> steps;
        // The texts before the steps; its candidates go on with what the
        // steps made of them, in the same order: one list for both.
        FieldTexts texts;
        std::string valueAfter;
        size_t bytes = 0;
    };

    std::vector<KeptSwap> swapped_;
    // By node creation number.
    std::unordered_map<uint64_t, KeptField> fields_;
    size_t fieldBytes_ = 0;
    size_t nextSwapped_ = 0;  // the entry that the next source replaces once all are taken
};

}  // namespace sft
}  // namespace korvanto
