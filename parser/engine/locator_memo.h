// What the locator found for a position option in one state of the field
// tree: every pass over a field's children locates them all again, mostly
// in the same parent text and beside siblings that stand where they stood,
// so an option located again in a state it met before costs a look-up.
#pragma once

#include "parser/engine/records.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace korvanto {
namespace sft {

// What one offset reference of a position option resolves to.
struct ReferenceState {
    enum Kind : unsigned char { kNone, kWholeCode, kParent, kSibling, kMissing };
    // The sibling's value span and reliability.
    int valueStart = 0;
    int valueEnd = 0;
    Kind kind = kNone;
    bool reliable = true;
    // Named, so that no byte of a state is padding: states met at every
    // look-up compare as bytes.
    unsigned char unused[2] = {};

    bool operator==(const ReferenceState& other) const { return std::memcmp(this, &other, sizeof other) == 0; }
};
static_assert(std::has_unique_object_representations_v<ReferenceState>, "a state compares as bytes");

// Everything that the location of a position option reads: the option's
// references, length and separators (whose texts a pass may hand down), the
// text, the root's text where a reference names it, the score after the
// premise test, what the references resolve to and how the parent's child
// separator pairs.
struct PositionState {
    const LocationOption* option = nullptr;
    // The numbers of the separators' texts in the parse (SeparatorIndex);
    // 0 for a side that is not set.
    uint32_t startTexts = 0;
    uint32_t endTexts = 0;
    int pairing = 0;  // PairingMode
    const std::string* text = nullptr;
    const std::string* wholeCode = nullptr;
    int score = 0;
    ReferenceState start;
    ReferenceState end;
    // Whether the caller takes the located text back: a location kept for a
    // caller that took none does not answer one that does.
    bool wantsResult = true;
};

// What the two references of a position option name. Nothing, the whole
// code and the node's parent stay named while the option keeps its
// declaration and the node its parent; a sibling or a missing field must be
// looked up again, since siblings come, go and move.
struct ReferenceKinds {
    ReferenceState::Kind start = ReferenceState::kNone;
    ReferenceState::Kind end = ReferenceState::kNone;
};

// What a location read of its text, when that was little enough that its
// outcome holds in a text that extends its own (LocationMemo::Find).
struct TextReads {
    // No more than whether each declared separator side occurs: no place,
    // no length, no byte. It holds where each side occurs or not as it did.
    bool onlyPresence = false;
    // The separators' occurrences, all within the text, but neither its
    // length nor its bytes past them. It holds where no separator occurs
    // past the old end, as the occurrences are then the same.
    bool onlyOccurrences = false;
    // Declared sides without an occurrence.
    bool startAbsent = false;
    bool endAbsent = false;
};

// What such a location leaves behind in an option whose list was empty.
struct PositionOutcome {
    // Where its candidates stand in the memo's list of them
    // (LocationMemo::CopyCandidates).
    uint32_t firstCandidate = 0;
    uint32_t candidateCount = 0;
    int score = 0;
    bool textReplaced = false;  // by the root's raw text
    bool hasResult = false;     // result holds the located text
    std::string result;
};

// Per run; bounded to a few states per option and a few MiB in all.
class LocationMemo {
public:
    // States kept per option: the parent's texts of the candidates under trial.
    static constexpr size_t kStatesPerOption = 4;

    // Where the states of one option of one node are kept.
    struct Slot;
    // The slot of option index of node, or null. Inline: every location of
    // a position option asks for it once, and its answer serves the two
    // questions below.
    const Slot* SlotOf(const FieldNode& node, int index, const LocationOption& option) const;
    // The kinds that the references of option resolved to when the last
    // state was recorded in slot (null for none), or null when that was for
    // another declaration or under another parent of node. Read before the
    // state is made: the references of most options name the same parent,
    // or nothing, at every location.
    static const ReferenceKinds* KindsOf(const Slot* slot, const FieldNode& node, const LocationOption& option);
    // The outcome recorded in slot (null for none) for this state, or null;
    // or one recorded for a text that this state's text extends, where the
    // location read only what TextReads names and reads the same here:
    // the entry then answers this text too, until its state gives way.
    const PositionOutcome* Find(const Slot* slot, const PositionState& state);
    // Records what the location left in option (its candidates and score)
    // and returned (when the state wants it); keeps the option's place in
    // its locationSlot. The result is copied into the entry's own string,
    // which keeps its room when a later state fills the entry again.
    void Record(const FieldNode& node, int index, LocationOption& option, const PositionState& state,
                bool textReplaced, const std::string& result, TextReads reads = {});
    // Puts the candidates of an outcome that Find gave in list, in place of
    // what it held. Inline: every hit copies, mostly a few candidates into
    // an empty list that has room for them.
    template <typename List>
    void CopyCandidates(const PositionOutcome& outcome, List& list) const {
        const auto first = candidates_.begin() + outcome.firstCandidate;
        list.assign(first, first + outcome.candidateCount);
    }
    // Drops every state, candidate and text kept, so that another run may
    // use the memo; its lists keep their room. False when that room has
    // grown too large to be worth keeping.
    bool EmptyForReuse();

private:
    // What a location reads of a separator: a pattern is never run by a
    // location that is kept, so its texts stand for it.
    struct SeparatorShape {
        bool isSet = false;
        bool includedInField = false;
        uint32_t texts = 0;
        bool operator==(const SeparatorShape& other) const {
            return isSet == other.isSet && includedInField == other.includedInField && texts == other.texts;
        }
    };
    // The option's declaration that the states of one option were recorded
    // with; another one drops them. Its declared texts are named by their
    // number (LocationOption::DeclarationNumber), which every change of
    // them renews.
    struct Declaration {
        uint64_t number = 0;  // of its texts
        int lengthOfInterest = 0;
        SeparatorShape startSeparator;
        SeparatorShape endSeparator;
    };
    // Names no text of texts_.
    static constexpr uint32_t kNoText = UINT32_MAX;
    // Stands for no parent among creation numbers, which start at 0.
    static constexpr uint64_t kNoParent = UINT64_MAX;
    // The creation number of node's parent, or kNoParent.
    static uint64_t ParentNumberOf(const FieldNode& node);
    static constexpr size_t kExtensionsKept = 2;
    struct Entry {
        // Places in texts_, shared between the entries of one text: the
        // children of one parent are located in the same text.
        uint32_t text = kNoText;
        uint32_t wholeCode = kNoText;  // none when no reference names it
        size_t textSize = 0;           // of text
        // The last longer texts found to give the same (FindExtended): the
        // candidates under trial mostly take turns. Their sizes are at most
        // kMaxTextBytes; kNoText stands for none.
        std::array<uint32_t, kExtensionsKept> extended{kNoText, kNoText};
        std::array<uint32_t, kExtensionsKept> extendedSize{kNoText, kNoText};
        int score = 0;
        int pairing = 0;
        ReferenceState start;
        ReferenceState end;
        TextReads reads;
        unsigned char nextExtended = 0;  // the place of the next longer text
        // Candidates the entry's stretch of the list has room for: a state
        // that takes the entry's place fills it again when its list fits.
        uint32_t candidateRoom = 0;
        PositionOutcome outcome;
        size_t bytes = 0;  // of its texts; the list of candidates counts its own
    };

    static SeparatorShape ShapeOf(const OptionSeparator& separator, uint32_t texts);
    static Declaration DeclarationOf(const PositionState& state);
    static bool Declares(const Declaration& declaration, const PositionState& state);
    // Whether the entry was recorded in this state, with text for its text.
    bool Matches(const Entry& entry, uint32_t text, const PositionState& state) const;

    // A set of bytes.
    class ByteSet {
    public:
        void Add(unsigned char byte) { words_[byte / 64] |= uint64_t{1} << (byte % 64); }
        bool Holds(unsigned char byte) const { return (words_[byte / 64] >> (byte % 64) & 1) != 0; }
        bool HoldsAll(const std::string& bytes) const;

    private:
        uint64_t words_[4] = {};
    };
    // How far before the old end the bytes of an extension are taken.
    static constexpr size_t kAddedReach = 15;
    // A kept text that a longer one starts with, and the bytes that the
    // longer one holds from each place up to kAddedReach before the shorter
    // one's end on.
    struct Extension {
        uint32_t from = kNoText;  // in texts_
        uint32_t to = kNoText;
        size_t fromSize = 0;
        // added[n]: from n bytes before the old end on.
        std::array<ByteSet, kAddedReach + 1> added;
    };
    // What text extends the kept text with, or null when it does not start
    // with it (or cannot be kept). The last one found is kept: the fields of
    // one parent are located one after another.
    const Extension* ExtensionOf(uint32_t kept, const std::string& text);
    // Whether a text of alternatives occurs in text and ends past the
    // extension's old end.
    static bool OccursPast(const std::vector<std::string>& alternatives, const std::string& text,
                           const Extension& extension);
    const PositionOutcome* FindExtended(const Slot& slot, const PositionState& state);
    void Empty(Slot& slot);
    // Drops every state and candidate kept.
    void Clear();
    // Puts list in the entry's stretch of candidates, or in a new one at
    // the end when it does not fit.
    void KeepCandidates(Entry& entry, const CandidateList& list);
    // The slot of option index of node for this state's declaration, made
    // or emptied as needed.
    Slot& SlotFor(const FieldNode& node, int index, LocationOption& option, const PositionState& state);
    // The entry that a new state takes: a free one, or the oldest, whose
    // lists and strings are then filled again in place.
    Entry& EntryToFill(Slot& slot);
    // The place of text as kept, shared with the last text kept when it is
    // the same.
    uint32_t Keep(const std::string& text, uint32_t& last);

    std::vector<Slot> slots_;
    std::vector<Entry> entries_;
    // The candidates of every entry in one list: a location mostly leaves
    // one or two, and a list of their own would cost an allocation each.
    std::vector<Candidate> candidates_;
    // The texts that entries were recorded in, kept until the memo is
    // emptied; the strings past the first textsUsed_ keep their room for
    // the texts of a later run, which would otherwise cost an allocation
    // each.
    std::vector<std::string> texts_;
    uint32_t textsUsed_ = 0;
    size_t textBytes_ = 0;  // of the texts used, with their strings
    uint32_t lastText_ = kNoText;
    uint32_t lastWholeCode_ = kNoText;
    Extension extension_;
    size_t bytes_ = 0;
};

struct LocationMemo::Slot {
    uint64_t node = 0;  // creation number
    int index = 0;
    Declaration declaration;
    // Places in entries_: slots stay small, so making one and growing their
    // list stay cheap, and an entry once taken is filled again in place.
    std::array<uint32_t, kStatesPerOption> entries{};
    // The creation number of the node's parent when the last state was
    // recorded (ParentNumberOf), and what the references resolved to then
    // (KindsOf).
    uint64_t parentNumber = kNoParent;
    ReferenceKinds kinds;
    unsigned char taken = 0;  // entries given to the slot
    unsigned char count = 0;  // of them holding a state
    unsigned char next = 0;   // the entry that the next state replaces once all hold one
};

inline const LocationMemo::Slot* LocationMemo::SlotOf(const FieldNode& node, int index,
                                                      const LocationOption& option) const {
    if (option.locationSlot >= slots_.size()) return nullptr;
    const Slot& slot = slots_[option.locationSlot];
    return slot.node == node.CreationNumber() && slot.index == index ? &slot : nullptr;
}

inline uint64_t LocationMemo::ParentNumberOf(const FieldNode& node) {
    return node.parent != nullptr ? node.parent->CreationNumber() : kNoParent;
}

inline const ReferenceKinds* LocationMemo::KindsOf(const Slot* slot, const FieldNode& node,
                                                   const LocationOption& option) {
    if (slot == nullptr || slot->declaration.number != option.DeclarationNumber() ||
        slot->parentNumber != ParentNumberOf(node)) {
        return nullptr;
    }
    return &slot->kinds;
}

}  // namespace sft
}  // namespace korvanto
