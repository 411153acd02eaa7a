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

// Replacements depend on nothing but the text and their arguments, and
// cost more than a look-up. Cuts and trims cost less: a cut shares its
// source's bytes.
bool WorthKeeping(const ProcessingStep& step) { return step.type == PST_REPLACE || step.type == PST_REPLACE_ALL; }

size_t KeyOf(const ProcessingStep& step, std::string_view text) {
    size_t key = std::hash<std::string_view>()(text) ^ static_cast<size_t>(step.type);
    for (const std::string& arg : step.args) key = key * 31 + std::hash<std::string_view>()(arg);
    return key;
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
    const size_t key = KeyOf(step, text);
    if (const Entry* found = Find(key, step, text)) return found->result;
    source = ApplyProcessingStep(spec, std::string(text), step);
    Add(key, Entry{step.type, step.args, std::string(text), source});
    return source;
}

const StepResults::Entry* StepResults::Find(size_t key, const ProcessingStep& step, std::string_view text) const {
    const auto range = entries_.equal_range(key);
    for (auto it = range.first; it != range.second; ++it) {
        const Entry& entry = it->second;
        if (entry.type == step.type && std::string_view(entry.text) == text && entry.args == step.args) return &entry;
    }
    return nullptr;
}

void StepResults::Add(size_t key, Entry entry) {
    const size_t bytes = entry.text.size() + entry.result.size();
    if (bytes_ + bytes > kMaxBytes || entries_.size() >= kMaxEntries) {
        entries_.clear();
        bytes_ = 0;
    }
    bytes_ += bytes;
    entries_.emplace(key, std::move(entry));
}

}  // namespace sft
}  // namespace korvanto
