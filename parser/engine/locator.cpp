#include "parser/engine/locator.h"

#include "parser/engine/locator_memo.h"
#include "parser/engine/premise.h"
#include "parser/engine/room_in_place.h"
#include "parser/engine/text_utils.h"

#include <algorithm>
#include <numeric>
#include <string_view>
#include <utility>

namespace korvanto {
namespace sft {

namespace {

constexpr int kFalsePremisePenalty = 20;
constexpr int kDoubtPenalty = 10;
// Ranks the empty stand-in of a side without a fitting occurrence above
// nearly every pairing candidate, so such an option yields no text.
constexpr int kFailedSidePriority = 100;
const char kNoOffsetPrefix[] = "(SFT_NO_OFFSET_STRING:";

// Compared by length first: most names are not it.
bool NamesWholeCode(const std::string& name) { return std::string_view(name) == std::string_view(kRootFieldName); }

// An empty candidate at 0: what a default one holds.
void AppendEmpty(LocationOption& option, int priority = 0) {
    option.candidates.emplace_back();
    option.candidates.back().priority = priority;
}

const FieldNode& RootOf(const CCodeTemplate& spec, const FieldNode& node) {
    if (spec.root) return *spec.root;
    const FieldNode* top = &node;
    while (top->parent != nullptr) top = top->parent;
    return *top;
}

// ---- XML attribute ----

std::string XmlFailure(LocationOption& option) {
    option.score -= kDoubtPenalty;
    AppendEmpty(option);
    return "";
}

// The quoted content of a match ' key="..."': after its first '="', less
// the closing quote.
std::string QuotedContent(const std::string& match) {
    const size_t open = match.find("=\"");
    if (open == std::string::npos || open + 3 > match.size()) return "";
    return match.substr(open + 2, match.size() - open - 3);
}

std::string LocateByXmlKey(const CCodeTemplate& spec, LocationOption& option, const std::string& text) {
    const std::string& key = option.declared().xmlKey;
    if (key.empty()) return XmlFailure(option);
    for (const XmlAttribute& attribute : spec.xmlAttributes) {
        if (attribute.name != key) continue;
        option.candidates.emplace_back(attribute.rawValue, attribute.value, attribute.start, attribute.end,
                                       attribute.start, attribute.end, 0);
        return attribute.rawValue;
    }
    // The key may stand in a text that the attribute list does not cover.
    const std::vector<std::string> matches = RegexSearchAll(text, " " + key + "=\\\"[\\s\\S]*?\\\"");
    if (matches.empty()) return XmlFailure(option);
    for (const std::string& match : matches) {
        const size_t found = text.find(match);
        const int position = found == std::string::npos ? 0 : static_cast<int>(found);
        const int end = position + static_cast<int>(match.size());
        option.candidates.emplace_back(match, QuotedContent(match), position, end, position, end, 0);
    }
    return matches.front();
}

// ---- JSON member ----

std::string LocateByJsonKey(const FieldNode& node, LocationOption& option) {
    // The JSON-coded content path has already given the node its member's text.
    option.candidates.emplace_back(node.rawValue, node.rawValue, 0, 0, 0, 0, 0);
    return node.rawValue;
}

// ---- Pattern units ----

std::string LocateByUnits(const CCodeTemplate& spec, const FieldNode& root, LocationOption& option) {
    const long long unitLength = spec.featureCounts.unitLength;
    for (long long k = 0; k < spec.featureCounts.unitCount; ++k) {
        const long long a = unitLength * k;
        const long long b = a + unitLength;
        const std::string unit = CutText(root.rawValue, a, b);
        option.candidates.emplace_back(unit, unit, static_cast<int>(a), static_cast<int>(b), static_cast<int>(a),
                                       static_cast<int>(b), 0);
    }
    return option.candidates.empty() ? std::string() : std::string(option.candidates.front().rawValue);
}

// ---- References and bounds ----

struct Slot {
    bool resolved = false;
    bool reliable = true;  // a slot that is not resolved counts as reliable
    long long position = 0;
};

const FieldNode* ChildNamed(const FieldNode& parent, const std::string& name) {
    for (const auto& child : parent.children) {
        if (child->fieldName == name) return child.get();
    }
    return nullptr;
}

// Fills in what one reference resolves to; state still holds its defaults,
// so a reference that names nothing leaves it as it is.
void ResolveReference(const FieldNode& node, const OffsetReference& reference, ReferenceState& state) {
    const std::string& name = reference.referenceField;
    if (name.empty()) return;
    if (NamesWholeCode(name)) {
        state.kind = ReferenceState::kWholeCode;
    } else if (node.parent != nullptr && name == node.parent->fieldName) {
        state.kind = ReferenceState::kParent;
    } else if (const FieldNode* sibling = node.parent != nullptr ? ChildNamed(*node.parent, name) : nullptr) {
        state.kind = ReferenceState::kSibling;
        state.valueStart = sibling->valueStart;
        state.valueEnd = sibling->valueEnd;
        state.reliable = sibling->location.isReliable;
    } else {
        state.kind = ReferenceState::kMissing;
    }
}

// Where a resolved reference puts its side of the cut; false when the field
// it names is missing. A reference to the whole code makes text the root's
// text.
bool PlaceSlot(const FieldNode& root, const OffsetReference& reference, const ReferenceState& resolved,
               const std::string*& text, Slot& slot) {
    slot.resolved = true;
    switch (resolved.kind) {
        case ReferenceState::kWholeCode:
            text = &root.rawValue;
            [[fallthrough]];
        case ReferenceState::kParent:
            slot.position = reference.offset + (reference.fromStart ? 0LL : static_cast<long long>(text->size()));
            return true;
        case ReferenceState::kSibling:
            slot.position = static_cast<long long>(reference.fromStart ? resolved.valueStart : resolved.valueEnd) +
                            reference.offset;
            slot.reliable = resolved.reliable;
            return true;
        default:
            return false;
    }
}

std::string NoOffsetMarker(LocationOption& option, const std::string& name) {
    std::string marker = kNoOffsetPrefix + name + ")";
    option.candidates.emplace_back(marker, marker, 0, 0, 0, 0, 0);
    return marker;
}

// Brings the resolved positions into the text and appends the cut between
// them, which working views in text; false when the option can say nothing
// (both ends and a length given, or the ends crossed).
bool ApplyBounds(SeparatorIndex& separators, LocationOption& option, const std::string& text, const Slot& startSlot,
                 const Slot& endSlot, long long& lower, long long& upper, std::string_view& working) {
    const long long size = static_cast<long long>(text.size());
    bool cutReliable = true;
    if (!startSlot.reliable && lower == size) {
        option.candidates.emplace_back("", "", static_cast<int>(lower), static_cast<int>(lower),
                                       static_cast<int>(lower), static_cast<int>(lower), static_cast<int>(lower));
        lower = 0;
        cutReliable = false;
    }
    if (lower < 0 || lower > size) {
        lower = 0;
        option.score -= kDoubtPenalty;
    }
    if (!endSlot.reliable && upper == 0) {
        AppendEmpty(option);
        upper = size;
        cutReliable = false;
    }
    if (upper < 0 || upper > size) {
        upper = size;
        option.score -= kDoubtPenalty;
    }
    if (!startSlot.reliable || !endSlot.reliable) option.score -= kDoubtPenalty;

    const long long length = option.lengthOfInterest;
    if (startSlot.resolved && endSlot.resolved) {
        if (length >= 1 || upper < lower) {
            option.score -= kDoubtPenalty;
            AppendEmpty(option);
            return false;
        }
    } else if (startSlot.resolved && length >= 1) {
        upper = lower + length;
        if (upper > size) {
            upper = size;
            option.score -= kDoubtPenalty;
        }
    } else if (endSlot.resolved && length >= 1) {
        lower = upper - length;
        if (lower < 0) {
            lower = 0;
            option.score -= kDoubtPenalty;
        }
    }
    // The cut is the candidate's raw text and its value alike, a stretch of
    // one copy of the text that the cuts of its other fields share.
    working = CutView(text, lower, upper);
    option.candidates.emplace_back();
    Candidate& cut = option.candidates.back();
    if (!working.empty()) {
        cut.rawValue = SharedText(separators.SharedCopy(text), static_cast<size_t>(working.data() - text.data()),
                                  working.size());
        cut.value = cut.rawValue;
    }
    cut.spanStart = cut.valueStart = static_cast<int>(lower);
    cut.spanEnd = cut.valueEnd = static_cast<int>(upper);
    cut.isReliable = cutReliable;
    return true;
}

// ---- Separators ----

struct Side {
    bool declared = false;
    OccurrenceView occurrences;
    SeparatorOccurrences spare;  // holds the occurrences when the index keeps none
};

// The matches of a separator's pattern in working, a view of the passed
// text or of a cut of it, or else (a doubt) in the whole text. A pattern
// that finds nothing in either leaves its option to search again at each
// of its locations in the run; in a place where it found nothing before it
// would again, and it is charged the steps it cost instead.
std::vector<std::string> PatternMatches(const std::string& pattern, const std::string& passed,
                                        std::string_view working, SeparatorIndex::TextOccurrences& text,
                                        int& score) {
    const size_t from = static_cast<size_t>(working.data() - passed.data());
    const long long missed = text.StepsOfMiss(pattern, from, working.size());
    if (missed >= 0) {
        score -= kDoubtPenalty;
        ChargePatternSteps(missed);
        return {};
    }
    const long long before = PatternStepsSpent();
    const bool whole = working.size() == passed.size();
    std::vector<std::string> matches =
        whole ? RegexSearchAll(passed, pattern) : RegexSearchAll(std::string(working), pattern);
    if (!matches.empty()) return matches;
    score -= kDoubtPenalty;
    if (whole) {
        // The same search again.
        ChargePatternSteps(PatternStepsSpent() - before);
    } else {
        matches = RegexSearchAll(*text.Text(), pattern);
    }
    if (matches.empty() && before >= 0) text.KeepMiss(pattern, from, working.size(), PatternStepsSpent() - before);
    return matches;
}

// A separator given only by a pattern takes the pattern's matches as its
// texts, once: later locations of the option search those texts.
void DeclareSide(OptionSeparator& separator, const std::string& passed, std::string_view working,
                 SeparatorIndex::TextOccurrences& text, int& score, Side& side) {
    if (!separator.isSet) return;
    if (separator.alternatives.empty()) {
        if (separator.regEx.empty()) {
            score -= kDoubtPenalty;
            return;
        }
        separator.alternatives = PatternMatches(separator.regEx, passed, working, text, score);
    }
    side.declared = true;
    side.occurrences = text.Find(separator.alternatives, side.spare);
}

bool AnyEndsBy(OccurrenceView occurrences, long long upper) {
    for (const auto& pair : occurrences) {
        if (static_cast<long long>(pair.second) <= upper) return true;
    }
    return false;
}

bool AnyStartsFrom(OccurrenceView occurrences, long long lower) {
    return !occurrences.empty() && static_cast<long long>(occurrences.back().first) >= lower;
}

// The parent's child separator may leave one side without a partner; one
// single occurrence serving both sides is a doubt.
void SettleBothSides(const FieldNode& node, Side& start, Side& end, int& score) {
    const FieldNode* parent = node.parent;
    if (parent != nullptr && parent->hasChildSeparator) {
        const bool parentAtStart = parent->childSeparator.position == 1;
        if (parentAtStart && end.occurrences.empty()) start.occurrences.clear();
        if (start.occurrences.empty() && !parentAtStart) end.occurrences.clear();
    }
    if (start.occurrences.size() == 1 && end.occurrences.size() == 1) {
        const auto& a = start.occurrences.front();
        const auto& b = end.occurrences.front();
        if (a.first == b.first || a.second == b.second) score -= kDoubtPenalty;
    }
}

// Lists of up to this many candidates, most of them, are ordered in room on
// the stack, by insertion; a longer one by a merge sort with its own room.
constexpr size_t kSortedOnStack = 32;

template <typename Before>
void InsertionSort(size_t* order, size_t count, Before before) {
    for (size_t i = 1; i < count; ++i) {
        const size_t moving = order[i];
        size_t to = i;
        for (; to > 0 && before(moving, order[to - 1]); --to) order[to] = order[to - 1];
        order[to] = moving;
    }
}

// Stable, highest priority first. A pairing list may hold millions of
// candidates: their order is found on the priorities alone and then each
// candidate is moved once, along the cycles of the permutation.
void SortByPriority(CandidateList& candidates) {
    const auto higher = [](const Candidate& a, const Candidate& b) { return a.priority > b.priority; };
    if (std::is_sorted(candidates.begin(), candidates.end(), higher)) return;
    const size_t count = candidates.size();
    RoomInPlace<size_t, kSortedOnStack> orderRoom(count);
    RoomInPlace<int, kSortedOnStack> priorityRoom(count);
    size_t* const order = orderRoom.data();
    int* const priorities = priorityRoom.data();
    std::iota(order, order + count, size_t{0});
    for (size_t i = 0; i < count; ++i) priorities[i] = candidates[i].priority;
    const auto before = [priorities](size_t a, size_t b) { return priorities[a] > priorities[b]; };
    if (count <= kSortedOnStack) {
        InsertionSort(order, count, before);
    } else {
        std::stable_sort(order, order + count, before);
    }
    // order[i] is the place of the candidate that belongs at i; a filled
    // place gets order[i] = i.
    for (size_t i = 0; i < candidates.size(); ++i) {
        if (order[i] == i) continue;
        Candidate held = std::move(candidates[i]);
        size_t to = i;
        while (order[to] != i) {
            const size_t from = order[to];
            candidates[to] = std::move(candidates[from]);
            order[to] = to;
            to = from;
        }
        candidates[to] = std::move(held);
        order[to] = to;
    }
}

void MarkUnreliableWhenNegative(LocationOption& option) {
    if (option.score >= 0) return;
    for (Candidate& candidate : option.candidates) candidate.isReliable = false;
}

// The located text for a caller that takes it: most callers read only the
// candidates, and a copy of a long text costs an allocation.
std::string TextIfWanted(bool wantsText, std::string_view text) {
    return wantsText ? std::string(text) : std::string();
}

// working views text, or a cut of it. reads tells how little of the text a
// location over the whole of it (lower 0, upper its length) read.
std::string LocateBySeparators(CCodeTemplate& spec, const FieldNode& node, LocationOption& option,
                               const std::string& text, std::string_view working, bool anyResolved, long long lower,
                               long long upper, bool wantsText, TextReads& reads) {
    if (!option.startSeparator.isSet && !option.endSeparator.isSet) {
        MarkUnreliableWhenNegative(option);
        return TextIfWanted(wantsText, working);
    }
    SeparatorIndex::TextOccurrences& indexed = spec.separators.For(text);
    Side start;
    Side end;
    DeclareSide(option.startSeparator, text, working, indexed, option.score, start);
    DeclareSide(option.endSeparator, text, working, indexed, option.score, end);

    const bool startFailed = start.declared && !AnyEndsBy(start.occurrences, upper);
    const bool endFailed = end.declared && !AnyStartsFrom(end.occurrences, lower);
    if (startFailed) option.score -= kDoubtPenalty;
    if (endFailed) option.score -= kDoubtPenalty;
    // Over the whole text, a side fails exactly when it does not occur: what
    // follows up to a pairing reads whether each side occurs, the parent's
    // separator (the pairing) and, for one occurrence on each side, where.
    reads.startAbsent = start.declared && start.occurrences.empty();
    reads.endAbsent = end.declared && end.occurrences.empty();

    const bool nothingToPair = (start.declared && !end.declared && start.occurrences.empty()) ||
                               (end.declared && !start.declared && end.occurrences.empty()) ||
                               (start.declared && end.declared && start.occurrences.empty() &&
                                end.occurrences.empty());
    if (nothingToPair) {
        option.score -= kDoubtPenalty;
        AppendEmpty(option);
        reads.onlyPresence = true;
        return "";
    }
    if (start.declared && end.declared) {
        SettleBothSides(node, start, end, option.score);
    } else if (!start.declared && !end.declared) {
        option.score -= kDoubtPenalty;
    }

    const int length = anyResolved ? -1 : option.lengthOfInterest;
    AppendSeparatorPairs(option.candidates, start.occurrences, end.occurrences, length, indexed.Text(),
                         option.startSeparator.includedInField, option.endSeparator.includedInField,
                         static_cast<int>(lower), static_cast<int>(upper), PairingModeOf(node));
    if (startFailed || endFailed) {
        AppendEmpty(option, kFailedSidePriority);
        // Without a pair or a cut, the stand-in alone is left.
        reads.onlyPresence = length < 0 && start.occurrences.empty() && end.occurrences.empty();
    }
    if (option.candidates.empty()) {
        option.score -= kDoubtPenalty;
        return TextIfWanted(wantsText, working);
    }
    SortByPriority(option.candidates);
    MarkUnreliableWhenNegative(option);
    // Over the whole text, its length shows only where a cut reaches it: the
    // end standing in for a side, or a length cut short of room. Cuts that
    // end before it read neither it nor the bytes past them.
    reads.onlyOccurrences = std::none_of(option.candidates.begin(), option.candidates.end(),
                                         [upper](const Candidate& c) { return c.valueEnd >= upper; });
    return TextIfWanted(wantsText, option.candidates.front().rawValue.view());
}

// start and end: what the option's references resolve to (ResolveReference).
// text may end up pointing at the root's text. Without wantsText the
// returned text may be empty. reads: see LocateBySeparators.
std::string LocateAtPosition(CCodeTemplate& spec, const FieldNode& root, const FieldNode& node,
                             LocationOption& option, const std::string*& text, bool wantsText,
                             const ReferenceState& start, const ReferenceState& end, TextReads& reads) {
    const long long passedLength = static_cast<long long>(text->size());
    const bool anyResolved = start.kind != ReferenceState::kNone || end.kind != ReferenceState::kNone;
    if (!anyResolved) {
        return LocateBySeparators(spec, node, option, *text, *text, false, 0, passedLength, wantsText, reads);
    }

    const OffsetReference& startReference = option.declared().startReference;
    const OffsetReference& endReference = option.declared().endReference;
    Slot startSlot;
    Slot endSlot;
    if (start.kind != ReferenceState::kNone && !PlaceSlot(root, startReference, start, text, startSlot)) {
        return NoOffsetMarker(option, startReference.referenceField);
    }
    if (end.kind != ReferenceState::kNone && !PlaceSlot(root, endReference, end, text, endSlot)) {
        return NoOffsetMarker(option, endReference.referenceField);
    }
    long long lower = startSlot.resolved ? startSlot.position : 0;
    // Without an end reference the end stays at the length of the text as
    // passed in, even when the whole code text replaced it.
    long long upper = endSlot.resolved ? endSlot.position : passedLength;
    std::string_view working;
    if (!ApplyBounds(spec.separators, option, *text, startSlot, endSlot, lower, upper, working)) return "";
    // References read the text's length and siblings' places.
    TextReads between;
    return LocateBySeparators(spec, node, option, *text, working, true, lower, upper, wantsText, between);
}

// ---- Locations met before ----

// A location can be replayed when it starts from an empty list and runs no
// pattern: a separator that waits for its pattern's texts changes the
// option and spends pattern work.
bool CanReplay(const LocationOption& option) {
    auto runsPattern = [](const OptionSeparator& side) {
        return side.isSet && side.alternatives.empty() && !side.regEx.empty();
    };
    return option.candidates.empty() && !runsPattern(option.startSeparator) && !runsPattern(option.endSeparator);
}

// The same from the kind that the reference resolved to before, when it
// stays what the reference names.
void ResolveReference(const FieldNode& node, const OffsetReference& reference, const ReferenceState::Kind* before,
                      ReferenceState& state) {
    if (before != nullptr && *before != ReferenceState::kSibling && *before != ReferenceState::kMissing) {
        state.kind = *before;
        return;
    }
    ResolveReference(node, reference, state);
}

// The numbers that the parse gives the texts of the option's set
// separators; false when one of them has none.
bool NumberSeparators(CCodeTemplate& spec, LocationOption& option, PositionState& state) {
    const auto number = [&](OptionSeparator& side, uint32_t& texts) {
        texts = side.isSet ? spec.separators.Number(side.alternatives) : 0;
        return !side.isSet || texts != SeparatorNumbers::kNone;
    };
    return number(option.startSeparator, state.startTexts) && number(option.endSeparator, state.endTexts);
}

// kinds: what the references resolved to before, when they stay so.
void StateOf(const FieldNode& root, const FieldNode& node, const LocationOption& option, const std::string& text,
             const ReferenceKinds* kinds, PositionState& state) {
    state.option = &option;
    state.pairing = PairingModeOf(node);
    state.text = &text;
    state.score = option.score;
    const OptionDeclaration& declared = option.declared();
    ResolveReference(node, declared.startReference, kinds != nullptr ? &kinds->start : nullptr, state.start);
    ResolveReference(node, declared.endReference, kinds != nullptr ? &kinds->end : nullptr, state.end);
    if (state.start.kind == ReferenceState::kWholeCode || state.end.kind == ReferenceState::kWholeCode) {
        state.wholeCode = &root.rawValue;
    }
}

// Whether resolving the references puts the root's text in place of the
// text passed: a reference to the whole code that is resolved (a start
// reference to a missing field ends the location first).
bool ReplacesText(const PositionState& state) {
    return state.start.kind == ReferenceState::kWholeCode ||
           (state.end.kind == ReferenceState::kWholeCode && state.start.kind != ReferenceState::kMissing);
}

// The location of a position option, or what it gave before in the same
// state; text may end up pointing at the root's text. Without wantsText it
// returns an empty text, and the memo keeps none.
std::string LocateByPosition(CCodeTemplate& spec, const FieldNode& root, const FieldNode& node, int index,
                             LocationOption& option, const std::string*& text, bool wantsText) {
    if (node.fitsPatternUnit && spec.featureCounts.fewerThanMax) return LocateByUnits(spec, root, option);
    PositionState state;
    if (!CanReplay(option) || !NumberSeparators(spec, option, state)) {
        ResolveReference(node, option.declared().startReference, state.start);
        ResolveReference(node, option.declared().endReference, state.end);
        TextReads unused;
        return LocateAtPosition(spec, root, node, option, text, wantsText, state.start, state.end, unused);
    }
    if (!spec.locations) spec.locations = std::make_unique<LocationMemo>();
    const LocationMemo::Slot* slot = spec.locations->SlotOf(node, index, option);
    StateOf(root, node, option, *text, LocationMemo::KindsOf(slot, node, option), state);
    state.wantsResult = wantsText;
    if (const PositionOutcome* kept = spec.locations->Find(slot, state)) {
        spec.locations->CopyCandidates(*kept, option.candidates);
        option.score = kept->score;
        if (kept->textReplaced) text = &root.rawValue;
        return wantsText ? kept->result : std::string();
    }
    TextReads reads;
    std::string result =
        LocateAtPosition(spec, root, node, option, text, wantsText, state.start, state.end, reads);
    spec.locations->Record(node, index, option, state, ReplacesText(state), result, reads);
    return result;
}

std::string Locate(CCodeTemplate& spec, FieldNode& node, int index, const std::string*& text, bool wantsText) {
    OptionList& options = node.location.options;
    if (index < 0 || static_cast<size_t>(index) >= options.size()) return "";
    LocationOption& option = options[static_cast<size_t>(index)];
    if (text->empty()) {
        AppendEmpty(option);
        return "";
    }
    const FieldNode& root = RootOf(spec, node);
    const std::string& premise = option.declared().premise;
    if (!premise.empty() && !EvaluatePremise(spec, premise, option.premiseIndex, &root)) {
        option.score -= kFalsePremisePenalty;
    }

    switch (option.kind) {
        case OPT_XML_KEY:
            return LocateByXmlKey(spec, option, *text);
        case OPT_JSON_KEY:
            return LocateByJsonKey(node, option);
        default:
            return LocateByPosition(spec, root, node, index, option, text, wantsText);
    }
}

}  // namespace

PairingMode PairingModeOf(const FieldNode& node) {
    const FieldNode* parent = node.parent;
    if (parent == nullptr || !parent->hasChildSeparator) return kPairFree;
    return parent->childSeparator.position == 1 ? kPairParentStart : kPairParentEnd;
}

std::shared_ptr<const SeparatorNumbers> NumberDeclaredSeparators(FieldNode& root) {
    auto numbers = std::make_shared<SeparatorNumbers>();
    std::vector<FieldNode*> pending{&root};
    while (!pending.empty()) {
        FieldNode& node = *pending.back();
        pending.pop_back();
        for (LocationOption& option : node.location.options) {
            for (OptionSeparator* side : {&option.startSeparator, &option.endSeparator}) {
                if (side->isSet) numbers->Number(side->alternatives);
            }
        }
        // What a parent hands down to its children's options.
        if (node.hasChildSeparator) numbers->Number(node.childSeparator.separators);
        for (const auto& child : node.children) pending.push_back(child.get());
    }
    numbers->Seal();
    return numbers;
}

std::string LocateOption(CCodeTemplate& spec, FieldNode& node, int index, std::string& text) {
    const std::string* searched = &text;
    std::string result = Locate(spec, node, index, searched, true);
    if (searched != &text) text = *searched;
    return result;
}

std::string LocateOptionIn(CCodeTemplate& spec, FieldNode& node, int index, const std::string& text) {
    const std::string* searched = &text;
    return Locate(spec, node, index, searched, true);
}

void PlaceOptionIn(CCodeTemplate& spec, FieldNode& node, int index, const std::string& text) {
    const std::string* searched = &text;
    Locate(spec, node, index, searched, false);
}

}  // namespace sft
}  // namespace korvanto
