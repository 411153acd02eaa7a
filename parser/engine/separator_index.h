// Separator occurrences in a text, and the per-parse index that finds each
// separator's occurrences in a text once: the same parent text is searched
// for the same separators by every pass over its children.
#pragma once

#include "parser/engine/number_text.h"
#include "parser/engine/shared_value.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <map>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

class SeparatorNumbers;

// (start, end) of each separator occurrence, end exclusive, sorted by start;
// one occurrence per start position.
using SeparatorOccurrences = std::vector<std::pair<unsigned int, unsigned int>>;

// Occurrences held elsewhere, read in place.
class OccurrenceView {
public:
    using value_type = SeparatorOccurrences::value_type;

    OccurrenceView() = default;
    OccurrenceView(const SeparatorOccurrences& occurrences)  // NOLINT: a list reads as a view
        : first_(occurrences.data()), count_(occurrences.size()) {}
    OccurrenceView(const value_type* first, size_t count) : first_(first), count_(count) {}

    const value_type* begin() const { return first_; }
    const value_type* end() const { return first_ + count_; }
    size_t size() const { return count_; }
    bool empty() const { return count_ == 0; }
    const value_type& front() const { return first_[0]; }
    const value_type& back() const { return first_[count_ - 1]; }
    void clear() { count_ = 0; }

private:
    const value_type* first_ = nullptr;
    size_t count_ = 0;
};

// Every occurrence of every alternative, searched from the text's start; an
// occurrence of one alternative never overlaps another of the same one, and
// the first alternative found at a position keeps it. Empty alternatives are
// ignored.
SeparatorOccurrences FindSeparators(const std::string& text, const std::vector<std::string>& alternatives);

// The texts that one side of a location option is separated by. A parse
// numbers them once (SeparatorNumbers) and then finds them and compares them
// by that number; any change to the texts drops the number.
//
// Copies share the list: every run copies the declared tree, and a parent
// hands its texts down to its children's options on every pass. The list is
// never changed while shared; a change makes a list of its own.
class SeparatorTexts {
public:
    using List = std::vector<std::string>;
    using value_type = std::string;
    using const_iterator = List::const_iterator;
    using iterator = const_iterator;

    SeparatorTexts() = default;
    SeparatorTexts(std::initializer_list<std::string> texts) : SeparatorTexts(List(texts)) {}
    SeparatorTexts(List texts)  // NOLINT: assigned from lists
        : texts_(std::move(texts)), averageLength_(AverageLengthOf(texts_.Read())) {}

    // Equal texts keep their number: a parent hands the same texts down to
    // its children on every pass.
    SeparatorTexts& operator=(const List& texts) {
        if (texts != texts_.Read()) Replace(List(texts));
        return *this;
    }
    SeparatorTexts& operator=(List&& texts) {
        if (texts != texts_.Read()) Replace(std::move(texts));
        return *this;
    }
    SeparatorTexts& operator=(std::initializer_list<std::string> texts) { return *this = List(texts); }

    operator const List&() const { return texts_.Read(); }  // NOLINT: read as a list
    const_iterator begin() const { return texts_.Read().begin(); }
    const_iterator end() const { return texts_.Read().end(); }
    size_t size() const { return texts_.Read().size(); }
    bool empty() const { return texts_.Read().empty(); }
    void push_back(std::string text) {
        texts_.Change().push_back(std::move(text));
        numbering_ = 0;
        averageLength_ = AverageLengthOf(texts_.Read());
    }
    // The average length of the non-empty texts, 0 when there is none. Kept
    // with the texts: every pass over a field's children weighs them by it,
    // and the texts rarely change.
    int AverageLength() const { return averageLength_; }

    // Hands the list's ownership to store (SharedValue::KeepIn).
    template <typename Store>
    void KeepIn(Store& store) {
        texts_.KeepIn(store);
    }

    friend bool operator==(const SeparatorTexts& a, const SeparatorTexts& b) {
        return a.texts_.SameAs(b.texts_) || a.texts_.Read() == b.texts_.Read();
    }
    friend bool operator!=(const SeparatorTexts& a, const SeparatorTexts& b) { return !(a == b); }
    friend bool operator==(const SeparatorTexts& a, const List& b) { return a.texts_.Read() == b; }
    friend bool operator==(const List& a, const SeparatorTexts& b) { return a == b.texts_.Read(); }
    friend bool operator!=(const SeparatorTexts& a, const List& b) { return !(a == b); }
    friend bool operator!=(const List& a, const SeparatorTexts& b) { return !(a == b); }

private:
    friend class SeparatorNumbers;

    void Replace(List texts) {
        texts_ = SharedValue<List>(std::move(texts));
        numbering_ = 0;
        averageLength_ = AverageLengthOf(texts_.Read());
    }
    static int AverageLengthOf(const List& texts) {
        int64_t sum = 0;
        int64_t count = 0;
        for (const std::string& text : texts) {
            if (text.empty()) continue;
            sum += static_cast<int64_t>(text.size());
            ++count;
        }
        return count == 0 ? 0 : ClampToInt(sum / count);
    }

    SharedValue<List> texts_;
    // The serial of the numbering that gave number_, 0 for none; a copy
    // keeps both, since it holds the same texts.
    uint64_t numbering_ = 0;
    uint32_t number_ = 0;
    int averageLength_ = 0;
};

// Numbers for lists of separator texts and for each text in them: equal
// lists get one number, and so do equal texts. A specification numbers its
// declared separators once at load; a parse numbers what else it meets after
// those. Bounded: past a few thousand texts, new lists are left without a
// number.
class SeparatorNumbers {
public:
    // Lists without a number.
    static constexpr uint32_t kNone = 0;

    // Numbers after base's, which must not change any more: every text and
    // list numbered there keeps its number here.
    explicit SeparatorNumbers(std::shared_ptr<const SeparatorNumbers> base = nullptr);
    SeparatorNumbers(const SeparatorNumbers&) = delete;
    SeparatorNumbers& operator=(const SeparatorNumbers&) = delete;

    // The number of texts, given when they are new to this numbering and
    // kept in them; kNone when the numbering is full. Inline: a location
    // asks for it every time, and mostly the texts hold it already.
    uint32_t Number(SeparatorTexts& texts) { return Numbered(texts) ? texts.number_ : NumberAnew(texts); }
    uint32_t Number(const std::vector<std::string>& texts);
    // The numbers of the texts of a numbered list, in list order.
    const std::vector<uint32_t>& TextsOf(uint32_t list) const {
        return list <= baseLists_ ? base_->TextsOf(list) : *lists_[list - baseLists_ - 1];
    }
    const std::string& Text(uint32_t text) const {
        return text < baseTexts_ ? base_->Text(text) : *texts_[text - baseTexts_];
    }
    size_t ListCount() const { return baseLists_ + lists_.size(); }
    size_t TextCount() const { return baseTexts_ + texts_.size(); }

    // Prepares finding every text numbered so far in one pass over a text
    // (ForEachSealed): a specification's declared separators are mostly
    // all looked for in each text that holds its fields. Texts numbered
    // later are not among them.
    void Seal();
    // The texts numbered 0 to this less one are found by ForEachSealed:
    // those sealed here or in the base.
    uint32_t SealedTexts() const { return sealed_ ? sealed_->texts : 0; }
    // The lists numbered 1 to this are those sealed: their texts all are.
    uint32_t SealedLists() const { return sealed_ ? sealed_->lists : 0; }
    // The non-empty texts of a sealed list, in list order.
    std::pair<const uint32_t*, const uint32_t*> SealedMembers(uint32_t list) const {
        const uint32_t* members = sealed_->members.data();
        return {members + sealed_->membersStart[list - 1], members + sealed_->membersStart[list]};
    }
    // Whether two occurrences of a sealed text may overlap ("aa" in "aaa"):
    // its occurrences in a part of a text are then not those of the whole
    // text that lie in the part.
    bool SealedMayOverlap(uint32_t text) const { return sealed_->mayOverlap[text] != 0; }
    // Calls found(number, start, length) for every sealed text that stands
    // in text, by start and then shorter texts first.
    template <typename Found>
    void ForEachSealed(const std::string& text, Found found) const;

private:
    // The sealed texts as a tree of their bytes: a text's number stands at
    // the node its last byte leads to.
    struct Sealed {
        struct Node {
            uint32_t firstEdge = 0;
            uint32_t edgeCount = 0;
            uint32_t text = UINT32_MAX;  // UINT32_MAX where no text ends
        };
        using Edge = std::pair<unsigned char, uint32_t>;
        // The node after byte, 0 for none; edges is the tree's. A node has a
        // few edges mostly: read one by one, they cost less than halving.
        static uint32_t Child(const Edge* edges, const Node& node, unsigned char byte) {
            const Edge* edge = edges + node.firstEdge;
            const auto* last = edge + node.edgeCount;
            constexpr uint32_t kFewEdges = 8;
            if (node.edgeCount > kFewEdges) {
                edge = std::lower_bound(edge, last, byte, [](const Edge& e, unsigned char b) { return e.first < b; });
            } else {
                while (edge != last && edge->first < byte) ++edge;
            }
            return edge != last && edge->first == byte ? edge->second : 0;
        }

        uint32_t texts = 0;
        std::vector<unsigned char> mayOverlap;  // by text number
        uint32_t lists = 0;
        // The members of list n from membersStart[n - 1] to membersStart[n].
        std::vector<uint32_t> membersStart;
        std::vector<uint32_t> members;
        std::array<uint32_t, 256> rootEdges{};  // the node after each first byte; 0 for none
        std::vector<Node> nodes;                // nodes[0] is the root
        std::vector<Edge> edges;                // by node, then by byte
    };

    uint32_t NumberAnew(SeparatorTexts& texts);
    bool Numbered(const SeparatorTexts& texts) const {
        return texts.numbering_ == serial_ || texts.numbering_ == baseSerial_;
    }
    // The number of a text or a list, from base or from here; kNone or
    // kNoText when neither has it.
    static constexpr uint32_t kNoText = UINT32_MAX;
    uint32_t NumberOfText(const std::string& text) const;
    uint32_t NumberOfList(const std::vector<uint32_t>& texts) const;

    // Unique in the process: texts numbered by a numbering gone are never
    // taken for numbered by a later one.
    const uint64_t serial_;
    const std::shared_ptr<const SeparatorNumbers> base_;
    // Copied from the base rather than read through it: every parse of a
    // process-wide specification shares the base, and its owner count sits
    // beside it, so reading it on each lookup stalls the other threads.
    // serial_ again when there is no base, so that it matches nothing new.
    const uint64_t baseSerial_;
    const uint32_t baseTexts_;
    const uint32_t baseLists_;
    // The texts last numbered here, and their number: the children of one
    // parent are given the same texts one after the other.
    std::vector<std::string> lastTexts_;
    uint32_t lastNumber_ = kNone;
    std::unordered_map<std::string, uint32_t> textNumbers_;
    std::vector<const std::string*> texts_;  // the keys of textNumbers_, by number
    std::map<std::vector<uint32_t>, uint32_t> listNumbers_;
    std::vector<const std::vector<uint32_t>*> lists_;  // the keys of listNumbers_, by number less one
    // Set by Seal, or the base's, which base_ keeps alive: read in place,
    // without an owner count of its own, for the same reason as baseSerial_.
    // Read only once set.
    std::unique_ptr<const Sealed> ownSealed_;
    const Sealed* sealed_ = nullptr;
};

// The tree and the text are read through locals: what found writes could
// otherwise be taken to change them, and they would be read again at every
// byte.
template <typename Found>
void SeparatorNumbers::ForEachSealed(const std::string& text, Found found) const {
    if (!sealed_) return;
    const unsigned char* const bytes = reinterpret_cast<const unsigned char*>(text.data());
    const size_t size = text.size();
    const uint32_t* const rootEdges = sealed_->rootEdges.data();
    const Sealed::Node* const nodes = sealed_->nodes.data();
    const Sealed::Edge* const edges = sealed_->edges.data();
    for (size_t at = 0; at < size; ++at) {
        // Most bytes start no text: passed in a loop of their own.
        while (rootEdges[bytes[at]] == 0) {
            if (++at == size) return;
        }
        uint32_t node = rootEdges[bytes[at]];
        for (size_t next = at + 1; node != 0; ++next) {
            const Sealed::Node& here = nodes[node];
            if (here.text != UINT32_MAX) found(here.text, at, next - at);
            if (next == size) break;
            node = Sealed::Child(edges, here, bytes[next]);
        }
    }
}

// What FindSeparators gives, remembered per text and per list of texts for
// one parse. Bounded: it keeps a few texts, the most recently used, and what
// its numbering holds.
class SeparatorIndex {
public:
    // The occurrences in one text.
    class TextOccurrences {
    public:
        // numbers is shared with the parse's other texts.
        TextOccurrences(const std::string& text, std::shared_ptr<SeparatorNumbers> numbers);

        // A copy of the text that the candidates cut from it share.
        const std::shared_ptr<const std::string>& Text() const { return text_; }
        // The same as FindSeparators(Text(), texts), numbering texts when
        // they are new. The view is valid while this entry lives; a list
        // that the entry cannot keep is written to spare.
        OccurrenceView Find(SeparatorTexts& texts, SeparatorOccurrences& spare);
        // Whether this entry has been asked for its sealed texts and its
        // text holds text, a little shorter than it, and where.
        bool HoldsAsked(const std::string& text, size_t& offset) const;
        // Finds the sealed texts by taking those that lie in this text from
        // what holder found, whose text holds this one at offset: the parts
        // of a text that fields are cut from are mostly searched after the
        // text, and this costs less than a scan. A holder that has searched
        // for a few texts alone so far finds them all first.
        void TakeSealedFrom(TextOccurrences& holder, size_t offset);
        // The steps that a separator's pattern cost which found nothing in
        // the stretch [from, from + length) of this text nor in the whole
        // text, as kept by KeepMiss; -1 when none is kept.
        long long StepsOfMiss(const std::string& pattern, size_t from, size_t length) const;
        // Keeps such a miss while there is room.
        void KeepMiss(const std::string& pattern, size_t from, size_t length, long long steps);

    private:
        // Kept per number of a text.
        struct Kept {
            bool searched = false;
            SeparatorOccurrences occurrences;
        };

        OccurrenceView OfList(uint32_t list, SeparatorOccurrences& spare);
        // A sealed list's occurrences are its one occurring member's, read
        // in place without keeping anything: most lists name texts that stand
        // in a text once or not at all.
        OccurrenceView OfSealedList(uint32_t list, SeparatorOccurrences& spare);
        // The same before the sealed texts are scanned for: apart, so that
        // the scanned entries that nearly every list is read from do not pay
        // for it.
        OccurrenceView OfSealedListBeforeScan(uint32_t list, SeparatorOccurrences& spare);
        // What OfSealedList gives, with of(member) the occurrences of each
        // member.
        template <typename Of>
        OccurrenceView OneOrMerged(uint32_t list, SeparatorOccurrences& spare, Of of);
        // Those of all members, merged and kept when there is room; what it
        // kept once it has.
        OccurrenceView Merged(uint32_t list, SeparatorOccurrences& spare);
        // Searches the text numbered text when it is new to this one.
        OccurrenceView OfText(uint32_t text) {
            if (text >= sealedTexts_) return OfTextAlone(text);
            return OfSealedText(text);
        }
        // Searches one text not sealed.
        OccurrenceView OfTextAlone(uint32_t text);
        // The occurrences of a sealed text. A text asked for only a few, as
        // a short field's text mostly is, costs less searched for one by
        // one; the next one asked finds every sealed text at once.
        OccurrenceView OfSealedText(uint32_t text) {
            return sealedScanned_ ? SealedOf(text) : OfSealedTextBeforeScan(text);
        }
        OccurrenceView OfSealedTextBeforeScan(uint32_t text);
        // Finds every sealed text at once.
        void ScanSealed();
        // The occurrences of a sealed text, once found.
        OccurrenceView SealedOf(uint32_t text) const {
            const auto [first, last] = sealedRange_[text];
            return OccurrenceView(sealedFound_.data() + first, last - first);
        }
        // Where each byte value stands in the text, and each pair of bytes,
        // found when first asked: an alternative is looked for only where
        // its first two bytes stand.
        const std::vector<unsigned int>& PositionsOf(unsigned char byte);
        const std::vector<unsigned int>& PositionsOf(unsigned char first, unsigned char second);
        // Those of three bytes: separators often share their first two.
        const std::vector<unsigned int>& PositionsOf(const std::string& firstThree);

        std::shared_ptr<const std::string> text_;
        std::shared_ptr<SeparatorNumbers> numbers_;
        std::vector<Kept> ofText_;  // by text number less sealedTexts_, for texts not sealed
        size_t searchedAlone_ = 0;  // texts of ofText_ searched
        // The occurrences of the sealed texts, each text's together and by
        // start; those of text n from sealedRange_[n].first to .second.
        // Most sealed texts stand nowhere in a text: sealedPresent_ numbers
        // those that do, so that nothing else walks them all.
        const uint32_t sealedTexts_;  // the numbering's SealedTexts
        const uint32_t sealedLists_;  // and its SealedLists
        bool sealedScanned_ = false;
        // The sealed texts searched for one by one before the scan, and what
        // each found; kept while the entry lives, for the views handed out.
        std::vector<std::pair<uint32_t, SeparatorOccurrences>> sealedAlone_;
        SeparatorOccurrences sealedFound_;
        std::vector<std::pair<uint32_t, uint32_t>> sealedRange_;
        std::vector<uint32_t> sealedPresent_;
        // Kept per number of a list: the occurrences of its one occurring
        // member, or those of all merged (a declared list keeps only these).
        struct KeptList {
            bool searched = false;
            OccurrenceView found;  // read in place, or merged
            SeparatorOccurrences merged;
        };
        std::vector<KeptList> ofList_;  // by list number less one
        size_t mergedKept_ = 0;     // occurrences kept in ofList_
        // Made at the first need: most entries never look for a text by its
        // bytes' positions, and the lists for every byte value would make
        // each entry a block of several KiB to clear and to allocate.
        struct BytePositions {
            std::array<std::vector<unsigned int>, 256> of;
            std::bitset<256> found;
        };
        std::unique_ptr<BytePositions> positions_;
        std::unordered_map<unsigned int, std::vector<unsigned int>> pairPositions_;
        std::unordered_map<unsigned int, std::vector<unsigned int>> triplePositions_;
        // A pattern without a match; the patterns' bytes lie one after the
        // other in missPatterns_, so that keeping one mostly allocates
        // nothing.
        struct Miss {
            size_t patternStart;
            size_t patternLength;
            size_t from;
            size_t length;
            long long steps;
        };
        std::vector<Miss> misses_;
        std::string missPatterns_;
    };

    // Numbers after the given ones (those of the specification's declared
    // separators); forgets the texts met so far.
    void NumberAfter(std::shared_ptr<const SeparatorNumbers> declared);
    // The entry of text, made when it is new; valid until the next call.
    // Inline for the text asked last: the children of one parent ask for
    // its text one after the other, on every pass.
    TextOccurrences& For(const std::string& text) {
        if (!texts_.empty() && *texts_.back()->Text() == text) return *texts_.back();
        return ForAnother(text);
    }
    // The number of texts in this parse (SeparatorNumbers::Number).
    uint32_t Number(SeparatorTexts& texts) { return Numbers().Number(texts); }
    // A copy of text for candidates cut from it to share: the one made
    // last when it holds the same bytes, or an entry's. The children of one
    // parent are cut from one text, one after the other.
    const std::shared_ptr<const std::string>& SharedCopy(const std::string& text);

private:
    using Entries = std::vector<std::unique_ptr<TextOccurrences>>;
    // For a text other than the one asked last.
    TextOccurrences& ForAnother(const std::string& text);
    // The entry that holds text's bytes, the most recently used first;
    // texts_.end() when none does.
    Entries::iterator Holding(const std::string& text);
    SeparatorNumbers& Numbers() {
        if (!numbers_) numbers_ = std::make_shared<SeparatorNumbers>(declared_);
        return *numbers_;
    }

    std::shared_ptr<const SeparatorNumbers> declared_;
    std::shared_ptr<SeparatorNumbers> numbers_;  // made at the first use
    Entries texts_;                                         // the most recently used last
    std::shared_ptr<const std::string> lastCopy_;           // SharedCopy's, when no entry held the text
};

}  // namespace sft
}  // namespace korvanto
