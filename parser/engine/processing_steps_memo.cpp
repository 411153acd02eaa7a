#include "parser/engine/processing_steps_memo.h"

#include "parser/engine/processing_steps.h"

#include <functional>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

constexpr size_t kMaxTextBytes = 64 * 1024;
constexpr size_t kMaxBytes = 1024 * 1024;
constexpr size_t kMaxEntries = 8192;
constexpr size_t kMaxSteps = 64;

// Replacements depend on nothing but the text and their arguments, and
// cost more than a look-up. Cuts and trims cost less: a cut shares its
// source's bytes.
bool WorthKeeping(const ProcessingStep& step) { return step.type == PST_REPLACE || step.type == PST_REPLACE_ALL; }

size_t KeyOf(size_t stepIndex, std::string_view text) {
    return std::hash<std::string_view>()(text) * 31 + stepIndex;
}

}  // namespace

SharedText StepResults::Apply(const CCodeTemplate& spec, const SharedText& text, const ProcessingStep& step) {
    // A cut keeps a stretch of the candidate's bytes: no copy, nothing to keep.
    size_t from = 0;
    size_t length = 0;
    if (CutOfStep(step, text.view(), from, length)) return text.Stretch(from, length);
    // Most values hold no filler to replace: keep sharing their bytes.
    if (LeavesTextAsIs(step, text.view())) return text;
    return Result(spec, text.view(), step, text);
}

std::string StepResults::Apply(const CCodeTemplate& spec, const std::string& text, const ProcessingStep& step) {
    if (LeavesTextAsIs(step, text)) return text;
    if (!WorthKeeping(step) || text.size() > kMaxTextBytes) return ApplyProcessingStep(spec, text, step);
    return std::string(Result(spec, text, step, SharedText()).view());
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
