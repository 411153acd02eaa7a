/*
 * Reads processing steps from JSON objects, prepares them once and applies them to text. It also
 * runs a specification's pre-processing list to make the code text in which fields are located.
 * ParseProcessingSteps fills a step's type and string arguments; PrepareStep then derives the
 * numbers, the byte rewrite and the compiled pattern that ApplyProcessingStep reads, so a step
 * built any other way must be prepared before it runs. PreProcessPlan reads the pre-processing
 * object once. PreProcessCodeText chains the plan's entries, each step reading the previous
 * output, then rejects an empty result and sets the code-feature match.
 */
#include "parser/engine/processing_steps.h"

#include "parser/engine/dedicated_registry.h"
#include "parser/engine/json_access.h"
#include "parser/engine/number_text.h"
#include "parser/engine/processing_steps_replace_all.h"
#include "parser/engine/text_utils.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

// PreProcessCodeText returns this for both of its failures, which differ only in the message.
constexpr int kPreProcessFailed = -90005;

// The stretch [from, from + length) of a text of size bytes that
// "Substring" keeps.
void SubstringBounds(size_t size, const ProcessingStep& step, size_t& from, size_t& length) {
    // The empty stretch is the default, so every early return below keeps nothing.
    from = 0;
    length = 0;
    const int64_t total = static_cast<int64_t>(size);
    const int64_t s = step.numbers[0];
    // One argument keeps from s to the end; an s outside [0, size) keeps nothing. For example, s =
    // 3 on "hello" keeps "lo".
    if (step.args.size() == 1) {
        if (s < 0 || s >= total) return;
        from = static_cast<size_t>(s);
        length = size - from;
        return;
    }
    // Any argument count other than one or two keeps the whole text.
    if (step.args.size() != 2) {
        length = size;
        return;
    }
    const int64_t l = step.numbers[1];
    if (s < 0) return;
    // s and l are clamped to int64; saturate their sum instead of overflowing.
    const int64_t e = (l > 0 && s > INT64_MAX - l) ? INT64_MAX : s + l;
    // The end s + l must lie in [0, size]. For example, s = 1, l = 3 on "hello" keeps "ell", while
    // l = 5 overruns and keeps nothing.
    if (e < 0 || e > total) return;
    if (l >= 0) {
        from = static_cast<size_t>(s);
        length = static_cast<size_t>(l);
        return;
    }
    // A negative l whose end is still in range keeps from s to the end: s = 4, l = -2 on "hello"
    // gives e = 2 and keeps "o".
    if (s >= total) return;
    from = static_cast<size_t>(s);
    length = size - from;
}

// The stretch that "Trim" keeps: blanks (0x20) off both ends.
void TrimBounds(std::string_view w, const ProcessingStep& step, size_t& from, size_t& length) {
    from = 0;
    length = w.size();
    // A false argument (0), or an empty text, keeps the whole text.
    if (step.numbers[0] == 0 || w.empty()) return;
    const size_t first = w.find_first_not_of(' ');
    // A text made only of blanks keeps nothing.
    if (first == std::string_view::npos) {
        length = 0;
        return;
    }
    from = first;
    // For example, "  ab " gives first = 2 and last = 3, so from = 2 and length = 2.
    length = w.find_last_not_of(' ') - first + 1;
}

// The replacement as the original C-string handling saw it.
std::string ReplacementText(const std::string& replacement) {
    // Cuts the replacement at its first NUL byte, so "a\0b" replaces with "a" only; without a NUL,
    // find gives npos and substr keeps everything.
    return replacement.substr(0, replacement.find('\0'));
}

std::string ReplaceFirst(const std::string& w, const std::string& search, const std::string& replacement) {
    const size_t p = w.find(search);
    // With no occurrence, w comes back unchanged; only the first occurrence is replaced.
    if (p == std::string::npos) return w;
    std::string out = w;
    out.replace(p, search.size(), ReplacementText(replacement));
    return out;
}

std::string Replace(const std::string& w, const std::vector<std::string>& args, bool all) {
    // Fewer than two arguments, or an empty search text, give an empty result rather than the
    // input.
    if (args.size() < 2 || args[0].empty()) return "";
    if (args[0] == args[1]) return w;
    if (!all) return ReplaceFirst(w, args[0], args[1]);
    // Replacing every occurrence runs under a budget that ReplaceAllBudget derives from the text's
    // size.
    return ReplaceAllWithin(w, args[0], ReplacementText(args[1]), ReplaceAllBudget(w.size()));
}

// search(the step's pattern): the one PrepareStep compiled, or for a step
// whose arguments were set otherwise, the pattern's text.
template <typename Search>
auto SearchWithPatternOf(const ProcessingStep& step, Search search) {
    return step.pattern.IsMade() ? search(step.pattern) : search(step.args[0]);
}

std::string SearchAllAndCombine(const std::string& w, const ProcessingStep& step) {
    const std::vector<std::string>& args = step.args;
    // An empty pattern returns the text unchanged, and a pattern with no match returns an empty
    // text.
    if (args[0].empty()) return w;
    const std::string joiner = args.size() > 1 ? args[1] : "";
    const auto spans = SearchWithPatternOf(step, [&w](const auto& pattern) { return RegexSearchAllSpans(w, pattern); });
    if (spans.empty()) return "";
    // The exact output size is reserved up front, as joiners between matches plus each span: spans
    // of 2 and 3 bytes joined by "," make 6 bytes. spans is non-empty here, so size() - 1 cannot
    // wrap.
    size_t size = joiner.size() * (spans.size() - 1);
    for (const auto& span : spans) size += span.second - span.first;
    std::string out;
    out.reserve(size);
    bool first = true;
    for (const auto& span : spans) {
        if (!first) out += joiner;
        out.append(w, span.first, span.second - span.first);
        first = false;
    }
    return out;
}

std::string CallFunction(const CCodeTemplateBase& loaded, const std::string& w, const std::string& functionName) {
    // A text longer than INT_MAX cannot be passed as an int length, so it comes back unchanged.
    if (w.size() > static_cast<size_t>(INT_MAX)) return w;
    std::string out = w;
    // out starts as a copy of w and is returned with whatever the conversion leaves in it; the
    // conversion's return value is not used here.
    CallConversionFunction(loaded, w.data(), static_cast<int>(w.size()), functionName, out);
    return out;
}

// The text form of a "Parameters" element; arrays and objects have none.
bool ParameterText(const Json::Value& element, std::string& out) {
    if (element.isArray() || element.isObject()) return false;
    out = element.asString();
    return true;
}

bool ReadTwoStrings(const Json::Value& object, const char* key, ProcessingStepType type, ProcessingStep& step,
                    bool& stop) {
    const Json::Value* member = FindMember(object, key);
    // A missing member, a non-array, or an array without exactly two elements lets the caller try
    // the next key. Only two elements of the wrong types stop the reading.
    if (member == nullptr || !member->isArray() || member->size() != 2) return false;
    const Json::Value& search = (*member)[0];
    const Json::Value& replacement = (*member)[1];
    if (!search.isString() || !replacement.isString()) {
        stop = true;  // a malformed pair ends the reading: the step changes nothing
        return false;
    }
    step.type = type;
    step.args = {search.asString(), replacement.asString()};
    return true;
}

void SetCodeFeatureMatch(const CCodeTemplateBase& loaded, const PreProcessPlan& plan, const std::string& text,
                         int& codeFeatureMatch) {
    // Without a string CodeFeaturePattern in the plan, codeFeatureMatch is left as it was.
    // Otherwise the loaded specification's pattern decides: empty gives 0, a full match 1,
    // anything else 2.
    if (!plan.checksFeaturePattern) return;
    const std::string& pattern = loaded.codeFeaturePattern;
    if (pattern.empty()) {
        codeFeatureMatch = 0;
    } else {
        codeFeatureMatch = RegexFullMatch(text, pattern) ? 1 : 2;
    }
}

// True for a step that rewrites bytes one by one, with what it does to each.
bool ReadByteRewrite(const ProcessingStep& step, ByteRewrite& rewrite) {
    // Only a ReplaceAll with a one-byte search and a replacement of at most one byte after NUL
    // truncation qualifies. For example, {"-", ""} drops every '-', and {"-", "_"} swaps each '-'
    // for '_'.
    if (step.type != PST_REPLACE_ALL || step.args.size() < 2 || step.args[0].size() != 1) return false;
    const std::string replacement = ReplacementText(step.args[1]);
    if (replacement.size() > 1) return false;
    rewrite.search = step.args[0][0];
    rewrite.drops = replacement.empty();
    rewrite.replacement = rewrite.drops ? '\0' : replacement[0];
    return true;
}

// Reads one step object into a step that the caller has reset.
void ReadStepArguments(ProcessingStep& step, const Json::Value& object) {
    // Keys are tried in a fixed order and the first one recognised wins, so an object with both
    // SearchRegEx and Replace becomes a search.
    std::string text;
    if (ReadString(object, "SearchRegEx", text)) {
        step.type = PST_SEARCH_REGEX;
        step.args = {text};
        return;
    }
    const Json::Value* combine = FindMember(object, "SearchAllWithRegExAndCombine");
    if (combine != nullptr && combine->isArray() && (combine->size() == 1 || combine->size() == 2)) {
        step.type = PST_SEARCH_ALL_COMBINE;
        step.args.clear();
        if ((*combine)[0].isString()) step.args.push_back((*combine)[0].asString());
        const bool hasJoiner = combine->size() == 2 && (*combine)[1].isString();
        // The joiner is always pushed, as an empty text when it is missing or is not a string.
        step.args.push_back(hasJoiner ? (*combine)[1].asString() : "");
        return;
    }
    const Json::Value* substring = FindMember(object, "Substring");
    if (substring != nullptr && substring->isArray() && (substring->size() == 1 || substring->size() == 2)) {
        step.type = PST_SUBSTRING;
        step.args.clear();
        // Non-integral elements are skipped, so ["a", 2] yields a single argument and is read as
        // the one-argument form.
        for (const Json::Value* element : ElementsOf(*substring)) {
            int64_t number = 0;
            if (IntegralValue(*element, number)) step.args.push_back(std::to_string(number));
        }
        return;
    }
    bool stop = false;
    // A stop set by a malformed Replace pair returns before ReplaceAll or any later key is tried.
    if (ReadTwoStrings(object, "Replace", PST_REPLACE, step, stop) || stop) return;
    if (ReadTwoStrings(object, "ReplaceAll", PST_REPLACE_ALL, step, stop) || stop) return;
    const Json::Value* trim = FindMember(object, "Trim");
    if (trim != nullptr && trim->isBool()) {
        step.type = PST_TRIM;
        // Stored as "1" or "0" so that PrepareStep's leading-integer read gives TrimBounds its
        // numbers[0].
        step.args = {trim->asBool() ? "1" : "0"};
        return;
    }
    if (ReadString(object, "FunctionName", text)) {
        step.type = PST_FUNCTION;
        step.functionName = text;
        step.args.clear();
        const Json::Value* parameters = FindMember(object, "Parameters");
        // Parameters must be an array; its array and object elements are left out of the
        // arguments.
        if (parameters == nullptr || !parameters->isArray()) return;
        for (const Json::Value* element : ElementsOf(*parameters)) {
            if (ParameterText(*element, text)) step.args.push_back(text);
        }
    }
}

// The bytes below which a prepared search finds nothing at no cost, read
// from the pattern PrepareStep compiled; with no pattern it gives the text
// back, which for the empty text is the same. 0 for the other steps.
size_t SearchRunsFrom(const ProcessingStep& step) {
    if (step.type != PST_SEARCH_REGEX && step.type != PST_SEARCH_ALL_COMBINE) return 0;
    // Without a compiled pattern, 1 skips only the empty text.
    return step.pattern.IsMade() ? SearchCostsNothingBelow(step.pattern) : 1;
}

}  // namespace

void PrepareStep(ProcessingStep& step) {
    // The leading integers of the first two arguments, 0 for any missing one, are read here so
    // that cuts do not parse their arguments on every run.
    for (size_t i = 0; i < 2; ++i) step.numbers[i] = i < step.args.size() ? LeadingInteger(step.args[i]) : 0;
    step.rewritesBytes = ReadByteRewrite(step, step.byteRewrite);
    // A compiled pattern is made only for searches with a non-empty pattern text; every other step
    // gets a default SearchPattern.
    const bool searches = (step.type == PST_SEARCH_REGEX || step.type == PST_SEARCH_ALL_COMBINE) &&
                          !step.args.empty() && !step.args[0].empty();
    step.pattern = searches ? SearchPattern(step.args[0]) : SearchPattern();
}

void ParseProcessingSteps(ProcessingStep& step, const Json::Value& object) {
    ReadStepArguments(step, object);
    PrepareStep(step);
}

bool CutOfStep(const ProcessingStep& step, std::string_view text, size_t& from, size_t& length) {
    if (!IsCut(step)) return false;
    if (step.type == PST_SUBSTRING) {
        SubstringBounds(text.size(), step, from, length);
    } else {
        TrimBounds(text, step, from, length);
    }
    return true;
}

bool MatchOfStep(const ProcessingStep& step, std::string_view text, size_t& from, size_t& length) {
    if (step.type != PST_SEARCH_REGEX || step.args.empty() || step.args[0].empty()) return false;
    const std::string_view match =
        SearchWithPatternOf(step, [text](const auto& pattern) { return RegexSearchFirstIn(text, pattern); });
    // The match is a view into text, so its offset is the pointer difference; an empty match
    // reports from = 0.
    from = match.empty() ? 0 : static_cast<size_t>(match.data() - text.data());
    length = match.size();
    return true;
}

bool LeavesTextAsIs(const ProcessingStep& step, std::string_view text) {
    if (step.type != PST_REPLACE && step.type != PST_REPLACE_ALL) return false;
    if (step.args.size() < 2 || step.args[0].empty()) return false;
    const std::string& search = step.args[0];
    // A one-byte search text, the usual filler, is a byte search.
    const size_t at = search.size() == 1 ? text.find(search[0]) : text.find(search);
    // True when the search text is absent or equals its replacement; searching "x" in "abc" gives
    // true.
    return at == std::string_view::npos || search == step.args[1];
}

namespace {

// Eight bytes at a time: a byte loop pays a branch per byte of the long
// filler runs these steps mostly meet.
void SwapEachByte(char* bytes, size_t size, char search, char replacement) {
    constexpr uint64_t kOnes = 0x0101010101010101ULL;
    constexpr uint64_t kLow7 = 0x7f7f7f7f7f7f7f7fULL;
    // Multiplying by kOnes copies one byte into all eight bytes of the word.
    const uint64_t searched = kOnes * static_cast<unsigned char>(search);
    const uint64_t replacing = kOnes * static_cast<unsigned char>(replacement);
    size_t at = 0;
    for (; at + 8 <= size; at += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + at, 8);
        // Each byte equal to search becomes zero; its top bit alone marks it
        // (no carry crosses a byte).
        const uint64_t zeroed = word ^ searched;
        // Adding kLow7 to the low seven bits carries into the top bit of every byte whose low bits
        // are nonzero. Or-ing in zeroed adds each byte's own top bit, so after inverting and
        // masking, only bytes that were zero keep a set top bit.
        const uint64_t found = ~(((zeroed & kLow7) + kLow7) | zeroed) & ~kLow7;
        if (found == 0) continue;
        // Shifting each marker bit down to its byte's lowest bit and multiplying by 0xff widens it
        // into a full byte mask; no carry arises because each byte holds at most 1.
        const uint64_t mask = (found >> 7) * 0xff;
        word = (word & ~mask) | (replacing & mask);
        std::memcpy(bytes + at, &word, 8);
    }
    // The remaining zero to seven bytes are handled one at a time.
    for (; at < size; ++at) {
        if (bytes[at] == search) bytes[at] = replacement;
    }
}

}  // namespace

void RewriteBytes(const ByteRewrite& rewrite, std::string& text) {
    if (rewrite.drops) {
        // Dropping uses erase-remove, which shortens the text; swapping keeps its length.
        text.erase(std::remove(text.begin(), text.end(), rewrite.search), text.end());
    } else {
        SwapEachByte(&text[0], text.size(), rewrite.search, rewrite.replacement);
    }
}

std::string ApplyProcessingStep(const CCodeTemplateBase& loaded, const std::string& text, const ProcessingStep& step) {
    // A step with no type, or with neither arguments nor a function name, returns the text
    // unchanged.
    if (step.type == PST_NONE || (step.args.empty() && step.functionName.empty())) return text;
    size_t from = 0;
    size_t length = 0;
    // Cuts and first-match searches both reduce to a stretch of the input, taken with one substr.
    if (CutOfStep(step, text, from, length) || MatchOfStep(step, text, from, length)) {
        return text.substr(from, length);
    }
    switch (step.type) {
        case PST_FUNCTION:
            return CallFunction(loaded, text, step.functionName);
        case PST_REPLACE:
            return Replace(text, step.args, false);
        case PST_REPLACE_ALL:
            // The prepared byte rewrite takes the place of the general replace-all path for
            // one-byte searches.
            if (step.rewritesBytes) {
                std::string out = text;
                RewriteBytes(step.byteRewrite, out);
                return out;
            }
            return Replace(text, step.args, true);
        case PST_SEARCH_ALL_COMBINE:
            // The empty-args check matters only for a step that also carries a functionName, which
            // the check at entry lets through.
            return step.args.empty() ? text : SearchAllAndCombine(text, step);
        // A SearchRegEx with an empty pattern, which MatchOfStep declines, ends here and keeps its
        // text.
        default:
            return text;
    }
}

PreProcessPlan::PreProcessPlan(const Json::Value& preProcess, const DedicatedFunctions* functions) {
    const Json::Value* pattern = FindMember(preProcess, "CodeFeaturePattern");
    // Only a string CodeFeaturePattern turns the check on; its value is not read here, because
    // SetCodeFeatureMatch uses the loaded specification's pattern.
    checksFeaturePattern = pattern != nullptr && pattern->isString();
    const Json::Value* list = FindMember(preProcess, "PreProcess");
    // hasList depends only on whether the member is present, whatever its type.
    hasList = list != nullptr;
    if (!hasList) return;
    for (const Json::Value* element : ElementsOf(*list)) {
        Entry entry;
        entry.isConversion = ReadString(*element, "FunctionName", entry.functionName);
        // With a function table, conversions are resolved when the plan is built; otherwise
        // function stays null.
        if (entry.isConversion && functions) entry.function = functions->Find(entry.functionName);
        if (!entry.isConversion) {
            ParseProcessingSteps(entry.step, *element);
            // Only steps get runsFrom; conversion entries keep 0.
            entry.runsFrom = SearchRunsFrom(entry.step);
        }
        entries.push_back(std::move(entry));
    }
}

int RunPreProcess(CCodeTemplate& spec, const Json::Value& preProcess, std::string& message) {
    // Builds a temporary plan without a function table, so each conversion is looked up by name
    // during the run.
    return RunPreProcess(spec, PreProcessPlan(preProcess), message);
}

namespace {

// The text that the "PreProcess" list makes of the input; false with the
// message when a conversion fails.
bool RunPreProcessList(const CCodeTemplateBase& loaded, const PreProcessPlan& plan, const std::string& input,
                       std::string& current, std::string& message) {
    // started makes the first step read input and every later entry read current.
    bool started = false;
    for (const PreProcessPlan::Entry& entry : plan.entries) {
        if (entry.isConversion) {
            // A conversion always reads the code bytes as they came in.
            const int result = CallConversionFunction(loaded, input.data(), static_cast<int>(input.size()),
                                                      entry.functionName, current, entry.function);
            // Any non-zero result stops the list, reported under one message.
            if (result != 0) {
                message = "Decrypt failed";
                return false;
            }
            started = true;
            continue;
        }
        // The first step reads the code bytes in place.
        const std::string& text = started ? current : input;
        // Below runsFrom the step could only give an empty text, so it is skipped and current is
        // cleared; with runsFrom 1, an empty text is skipped this way.
        if (text.size() < entry.runsFrom) {
            current.clear();
        } else {
            // The first step overwrites current from input, so the caller's previous content of
            // current is never read.
            current = ApplyProcessingStep(loaded, text, entry.step);
        }
        started = true;
    }
    return true;
}

}  // namespace

int PreProcessCodeText(const CCodeTemplateBase& loaded, const PreProcessPlan& plan, const std::string& input,
                       std::string& text, int& codeFeatureMatch, std::string& message) {
    // A run reads its code bytes, and what its steps make of them, once.
    const MatchesMadeOnce once;
    if (!plan.hasList) {
        // Without a list, the code bytes are the text.
        text = input;
    } else if (!RunPreProcessList(loaded, plan, input, text, message)) {
        return kPreProcessFailed;
    }
    // An empty result fails the run, whether it came from the list or from an empty input.
    if (text.empty()) {
        message = "fullCodeString is empty";
        return kPreProcessFailed;
    }
    // The feature pattern is matched against the processed text, not the raw input.
    SetCodeFeatureMatch(loaded, plan, text, codeFeatureMatch);
    return 0;
}

int RunPreProcess(CCodeTemplate& spec, const PreProcessPlan& plan, std::string& message) {
    // A spec without inputText is processed as an empty input, which ends in the empty-text
    // failure unless a conversion makes text.
    const std::string none;
    std::string text;
    const int code = PreProcessCodeText(spec.specification, plan, spec.inputText ? *spec.inputText : none, text,
                                        spec.codeFeatureMatch, message);
    // A failure leaves both the spec's code text and codeFeatureMatch unchanged, because both are
    // set only on the success path.
    if (code == 0) spec.SetCodeText(std::move(text));
    return code;
}

}  // namespace sft
}  // namespace korvanto
