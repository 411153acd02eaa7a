#include "parser/engine/processing_steps_memo.h"

#include "parser/engine/processing_steps.h"
#include "parser/engine/records.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxBytes = 1024 * 1024;
constexpr size_t kMaxEntries = 8192;
constexpr size_t kMaxSteps = 64;
constexpr size_t kSwappedSources = 8;
constexpr size_t kSourcePerText = 16;
constexpr size_t kSourceSlack = 256;
constexpr size_t kMaxFieldBytes = 4 * 1024 * 1024;
constexpr size_t kMaxFields = 1024;

// Replacements depend on nothing but the text and their arguments, and
// cost more than a look-up. Cuts and trims cost less: a cut shares its
// source's bytes.
bool WorthKeeping(const ProcessingStep& step) { return step.type == PST_REPLACE || step.type == PST_REPLACE_ALL; }

// Steps whose results follow from the text alone: running them again over
// the same texts may be passed over.
bool DependsOnTextAlone(const ProcessingStep& step) {
    switch (step.type) {
        case PST_NONE:
        case PST_SUBSTRING:
        case PST_TRIM:
        case PST_REPLACE:
        case PST_REPLACE_ALL:
            return true;
        default:
            return false;
    }
}

// True when the field holds the texts before the steps: the first half of
// texts.candidates.
bool HoldsTexts(const FieldNode& field, const StepResults::FieldTexts& texts) {
    const OptionList& options = field.location.options;
    if (field.value != texts.value || options.size() != texts.counts.size()) return false;
    size_t next = 0;
    for (size_t i = 0; i < options.size(); ++i) {
        if (options[i].candidates.size() != texts.counts[i]) return false;
        for (const Candidate& candidate : options[i].candidates) {
            if (candidate.value != texts.candidates[next++]) return false;
        }
    }
    return true;
}

void AppendCandidateTexts(const FieldNode& field, std::vector<SharedText>& texts) {
    for (const LocationOption& option : field.location.options) {
        for (const Candidate& candidate : option.candidates) texts.push_back(candidate.value);
    }
}

// The candidates' texts from first on, in the field's candidates' order.
void TakeTexts(FieldNode& field, const std::string& value, const SharedText* first) {
    field.value = value;
    for (LocationOption& option : field.location.options) {
        for (Candidate& candidate : option.candidates) candidate.value = *first++;
    }
}

// The bytes that texts keep alive: their sources, each counted once where
// candidates cut from one source follow each other.
size_t BytesHeld(const std::vector<SharedText>& texts) {
    size_t bytes = texts.size() * sizeof(SharedText);
    const std::string* last = nullptr;
    for (const SharedText& text : texts) {
        const std::string* source = text.source().get();
        if (source != nullptr && source != last) bytes += source->size();
        last = source;
    }
    return bytes;
}

// A trim gives such a text back as it is, whatever its argument.
bool EndsInBlank(std::string_view text) { return !text.empty() && (text.front() == ' ' || text.back() == ' '); }

size_t KeyOf(size_t stepIndex, std::string_view text) {
    return std::hash<std::string_view>()(text) * 31 + stepIndex;
}

// A trim's cuts of the candidates in turn. A field's separator found again
// and again along a filler run gives candidates cut from one source at one
// start, each reaching further than the last: the blanks that the last one
// ended in are not read again, only the bytes it did not reach.
class TrimsInTurn {
public:
    explicit TrimsInTurn(const ProcessingStep& step) : step_(step) {}

    // The stretch [from, from + length) of text that the trim keeps.
    void Cut(const SharedText& text, size_t& from, size_t& length) {
        if (!Extends(text)) {
            CutOfStep(step_, text.view(), from, length);
        } else {
            const std::string_view added = text.view().substr(size_);
            const size_t last = added.find_last_not_of(' ');
            if (last == std::string_view::npos) {
                // Blanks only: the last one's stretch.
                from = from_;
                length = length_;
            } else {
                from = length_ != 0 ? from_ : size_ + added.find_first_not_of(' ');
                length = size_ + last + 1 - from;
            }
        }
        source_ = text.source().get();
        offset_ = text.offset();
        size_ = text.size();
        from_ = from;
        length_ = length;
    }

private:
    // Whether text starts where the last one did in the same source and
    // reaches at least as far; a trim without its flag keeps every text.
    bool Extends(const SharedText& text) const {
        return source_ != nullptr && text.source().get() == source_ && text.offset() == offset_ &&
               text.size() >= size_ && step_.type == PST_TRIM && step_.numbers[0] != 0;
    }

    const ProcessingStep& step_;
    // The last text (a candidate's before the cut), null before the first.
    // The loop allocates nothing: a source a cut frees cannot come back at
    // its address, so an address met again is the same source.
    const std::string* source_ = nullptr;
    size_t offset_ = 0;
    size_t size_ = 0;
    size_t from_ = 0;
    size_t length_ = 0;
};

// Swapping a whole source pays once candidates cut from it come again, but
// not for a short stretch of a long text.
bool SwapsWholeSource(const SharedText& text) {
    const size_t size = text.source()->size();
    return size <= kMaxTextBytes && size <= kSourcePerText * text.size() + kSourceSlack;
}

}  // namespace

StepResults::StepResults() = default;
StepResults::~StepResults() = default;

bool StepResults::Replay(FieldNode& field) const {
    const auto found = fields_.find(field.CreationNumber());
    if (found == fields_.end()) return false;
    const KeptField& kept = found->second;
    if (kept.steps.begin() != field.location.postProcess.begin() || !HoldsTexts(field, kept.texts)) return false;
    const std::vector<SharedText>& texts = kept.texts.candidates;
    TakeTexts(field, kept.valueAfter, texts.data() + texts.size() / 2);
    return true;
}

bool StepResults::Keeps(const FieldNode& field) {
    const SharedList<ProcessingStep>& steps = field.location.postProcess;
    return !steps.empty() && std::all_of(steps.begin(), steps.end(), DependsOnTextAlone);
}

StepResults::FieldTexts StepResults::Capture(const FieldNode& field) {
    FieldTexts texts;
    texts.value = field.value;
    const OptionList& options = field.location.options;
    texts.counts.reserve(options.size());
    size_t total = 0;
    for (const LocationOption& option : options) {
        texts.counts.push_back(option.candidates.size());
        total += option.candidates.size();
    }
    // With room for what the steps make of them, which Record appends.
    texts.candidates.reserve(2 * total);
    AppendCandidateTexts(field, texts.candidates);
    return texts;
}

void StepResults::Record(const FieldNode& field, FieldTexts before) {
    KeptField kept{field.location.postProcess, std::move(before), field.value, 0};
    AppendCandidateTexts(field, kept.texts.candidates);
    kept.bytes = kept.texts.value.size() + kept.valueAfter.size() + BytesHeld(kept.texts.candidates);
    if (kept.bytes > kMaxFieldBytes) return;
    const uint64_t key = field.CreationNumber();
    const auto found = fields_.find(key);
    if (found != fields_.end()) {
        fieldBytes_ -= found->second.bytes;
        fields_.erase(found);
    }
    if (fieldBytes_ + kept.bytes > kMaxFieldBytes || fields_.size() >= kMaxFields) {
        fields_.clear();
        fieldBytes_ = 0;
    }
    fieldBytes_ += kept.bytes;
    fields_.emplace(key, std::move(kept));
}

SharedText StepResults::Apply(const CCodeTemplate& spec, const SharedText& text, const ProcessingStep& step) {
    // A cut keeps a stretch of the candidate's bytes: no copy, nothing to keep.
    size_t from = 0;
    size_t length = 0;
    if (CutOfStep(step, text.view(), from, length)) return text.Stretch(from, length);
    // Most values hold no filler to replace: keep sharing their bytes.
    if (LeavesTextAsIs(step, text.view())) return text;
    return Rewritten(spec, text, step);
}

SharedText StepResults::Rewritten(const CCodeTemplate& spec, const SharedText& text, const ProcessingStep& step) {
    if (step.rewritesBytes && !step.byteRewrite.drops) return Swapped(text, step.byteRewrite);
    // A match is a stretch of the text: it shares the text's bytes.
    size_t from = 0;
    size_t length = 0;
    if (MatchOfStep(step, text.view(), from, length)) return text.Stretch(from, length);
    return Result(spec, text.view(), step, text);
}

void StepResults::ApplyToCandidates(const CCodeTemplate& spec, OptionList& options,
                                    const ProcessingStep& step) {
    if (IsCut(step)) {
        size_t from = 0;
        size_t length = 0;
        TrimsInTurn cuts(step);
        for (LocationOption& option : options) {
            for (Candidate& candidate : option.candidates) {
                cuts.Cut(candidate.value, from, length);
                candidate.value.Narrow(from, length);
            }
        }
        return;
    }
    if (step.rewritesBytes) {
        SwapBytesOfCandidates(spec, options, step);
        return;
    }
    for (LocationOption& option : options) {
        for (Candidate& candidate : option.candidates) {
            // Most texts hold no filler to replace: those are not even
            // assigned again.
            if (!LeavesTextAsIs(step, candidate.value.view())) candidate.value = Rewritten(spec, candidate.value, step);
        }
    }
}

void StepResults::SwapBytesOfCandidates(const CCodeTemplate& spec, OptionList& options,
                                        const ProcessingStep& step) {
    const ByteRewrite& rewrite = step.byteRewrite;
    if (!rewrite.drops && rewrite.replacement == rewrite.search) return;
    // Candidates cut from one source follow each other: its swapped form
    // is looked up once for the run of them.
    std::shared_ptr<const std::string> lastSource;
    std::shared_ptr<const std::string> lastSwapped;
    for (LocationOption& option : options) {
        for (Candidate& candidate : option.candidates) {
            SharedText& text = candidate.value;
            if (text.view().find(rewrite.search) == std::string_view::npos) continue;
            if (rewrite.drops) {
                text = Result(spec, text.view(), step, text);
            } else if (!SwapsWholeSource(text)) {
                text = Swapped(text, rewrite);
            } else {
                if (text.source() != lastSource) {
                    lastSource = text.source();
                    lastSwapped = SwappedSource(lastSource, rewrite);
                }
                text.Rebase(lastSwapped);
            }
        }
    }
}

void StepResults::ApplyInPlace(const CCodeTemplate& spec, std::string& text, const ProcessingStep& step) {
    // Most values that a trim meets have no blank at either end.
    if (step.type == PST_TRIM && !EndsInBlank(text)) return;
    if (step.rewritesBytes) {
        RewriteBytes(step.byteRewrite, text);
        return;
    }
    size_t from = 0;
    size_t length = 0;
    if (CutOfStep(step, text, from, length) || MatchOfStep(step, text, from, length)) {
        text.erase(from + length);
        text.erase(0, from);
        return;
    }
    Rewrite(spec, text, step);
}

void StepResults::Rewrite(const CCodeTemplate& spec, std::string& text, const ProcessingStep& step) {
    if (LeavesTextAsIs(step, text)) return;
    if (!WorthKeeping(step) || text.size() > kMaxTextBytes) {
        text = ApplyProcessingStep(spec, text, step);
        return;
    }
    text = Result(spec, text, step, SharedText()).view();
}

SharedText StepResults::Swapped(const SharedText& text, const ByteRewrite& rewrite) {
    if (SwapsWholeSource(text)) return SharedText(SwappedSource(text.source(), rewrite), text.offset(), text.size());
    std::string bytes(text.view());
    RewriteBytes(rewrite, bytes);
    return SharedText(std::move(bytes));
}

const std::shared_ptr<const std::string>& StepResults::SwappedSource(const std::shared_ptr<const std::string>& source,
                                                                   const ByteRewrite& rewrite) {
    for (const KeptSwap& kept : swapped_) {
        if (kept.source == source && kept.search == rewrite.search && kept.replacement == rewrite.replacement) {
            return kept.swapped;
        }
    }
    std::string bytes(*source);
    RewriteBytes(rewrite, bytes);
    KeptSwap made{source, rewrite.search, rewrite.replacement, std::make_shared<const std::string>(std::move(bytes))};
    if (swapped_.size() < kSwappedSources) {
        swapped_.reserve(kSwappedSources);
        swapped_.push_back(std::move(made));
        return swapped_.back().swapped;
    }
    KeptSwap& slot = swapped_[nextSwapped_];
    slot = std::move(made);
    nextSwapped_ = (nextSwapped_ + 1) % kSwappedSources;
    return slot.swapped;
}

SharedText StepResults::Result(const CCodeTemplate& spec, std::string_view text, const ProcessingStep& step,
                               SharedText source) {
    if (!WorthKeeping(step) || text.size() > kMaxTextBytes) {
        source = ApplyProcessingStep(spec, std::string(text), step);
        return source;
    }
    const size_t stepIndex = IndexOf(step);
    const size_t key = KeyOf(stepIndex, text);
    if (const Entry* found = Find(key, stepIndex, text)) return found->result;
    std::string owned(text);
    source = ApplyProcessingStep(spec, owned, step);
    Add(key, Entry{stepIndex, std::move(owned), source});
    return source;
}

size_t StepResults::IndexOf(const ProcessingStep& step) {
    auto same = [&step](const Step& known) { return known.type == step.type && known.args == step.args; };
    if (lastStep_ < steps_.size() && same(steps_[lastStep_])) return lastStep_;
    for (size_t i = 0; i < steps_.size(); ++i) {
        if (same(steps_[i])) return lastStep_ = i;
    }
    if (steps_.size() >= kMaxSteps) Clear();
    steps_.push_back(Step{step.type, step.args});
    return lastStep_ = steps_.size() - 1;
}

const StepResults::Entry* StepResults::Find(size_t key, size_t stepIndex, std::string_view text) const {
    const auto range = entries_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const Entry& entry = it->second;
        if (entry.step == stepIndex && std::string_view(entry.text) == text) return &entry;
    }
    return nullptr;
}

void StepResults::Add(size_t key, Entry entry) {
    const size_t bytes = entry.text.size() + entry.result.size();
    if (bytes_ + bytes > kMaxBytes || entries_.size() >= kMaxEntries) {
        // The entry's step stays known: the steps are kept.
        entries_.clear();
        bytes_ = 0;
    }
    bytes_ += bytes;
    entries_.emplace(key, std::move(entry));
}

void StepResults::Clear() {
    entries_.clear();
    bytes_ = 0;
    steps_.clear();
    lastStep_ = 0;
}

}  // namespace sft
}  // namespace korvanto
