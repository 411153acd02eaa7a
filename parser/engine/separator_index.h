// Separator occurrences in a text, and the per-parse index that finds each
// separator's occurrences in a text once: the same parent text is searched
// for the same separators by every pass over its children.
#pragma once

#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korvanto {
namespace sft {

// (start, end) of each separator occurrence, end exclusive, sorted by start;
// one occurrence per start position.
using SeparatorOccurrences = std::vector<std::pair<unsigned int, unsigned int>>;

// Every occurrence of every alternative, searched from the text's start; an
// occurrence of one alternative never overlaps another of the same one, and
// the first alternative found at a position keeps it. Empty alternatives are
// ignored.
SeparatorOccurrences FindSeparators(const std::string& text, const std::vector<std::string>& alternatives);

// Numbers for the alternatives met in one parse, so that each text keeps
// its occurrences in a table by number: a new text then costs no entry of
// its own per alternative. Bounded: past a few thousand alternatives it
// starts afresh, and every table made under the old numbers is dropped.
class AlternativeNumbers {
public:
    // Makes room for more new alternatives, starting afresh when they would
    // not fit.
    void Reserve(size_t more);
    uint32_t NumberOf(const std::string& alternative);
    // Changes whenever the numbers start afresh.
    uint64_t Generation() const { return generation_; }

private:
    std::unordered_map<std::string, uint32_t> numbers_;
    uint64_t generation_ = 0;
};

// What FindSeparators gives, remembered per text and per alternative for
// one parse. Bounded: it keeps a few texts, the most recently used, and a
// few thousand alternatives.
class SeparatorIndex {
public:
    // The occurrences in one text.
    class TextOccurrences {
    public:
        // numbers may be shared with other texts and must outlive this one;
        // null gives the text numbers of its own.
        explicit TextOccurrences(const std::string& text,
                                 std::shared_ptr<AlternativeNumbers> numbers = nullptr);

        // A copy of the text that the candidates cut from it share.
        const std::shared_ptr<const std::string>& Text() const { return text_; }
        // The same as FindSeparators(Text(), alternatives).
        SeparatorOccurrences Find(const std::vector<std::string>& alternatives);

    private:
        // Where an alternative's occurrences stand in found_.
        struct Range {
            static constexpr size_t kNotSearched = SIZE_MAX;
            size_t begin = kNotSearched;
            size_t count = 0;
        };

        // Searches the alternative when it is new to this text.
        Range OccurrencesOf(const std::string& alternative);
        // Where each byte value stands in the text, and each pair of bytes,
        // found when first asked: an alternative is looked for only where
        // its first two bytes stand.
        const std::vector<unsigned int>& PositionsOf(unsigned char byte);
        const std::vector<unsigned int>& PositionsOf(unsigned char first, unsigned char second);

        std::shared_ptr<const std::string> text_;
        std::shared_ptr<AlternativeNumbers> numbers_;
        uint64_t generation_;  // of the numbers that ranges_ is indexed by
        std::vector<Range> ranges_;
        // The occurrences of every alternative searched, each one's together.
        SeparatorOccurrences found_;
        std::array<std::vector<unsigned int>, 256> positions_;
        std::bitset<256> positionsFound_;
        std::unordered_map<unsigned int, std::vector<unsigned int>> pairPositions_;
    };

    // The entry of text, made when it is new; valid until the next call.
    TextOccurrences& For(const std::string& text);

private:
    std::shared_ptr<AlternativeNumbers> numbers_;  // made with the first text
    std::vector<std::unique_ptr<TextOccurrences>> texts_;  // the most recently used last
};

}  // namespace sft
}  // namespace korvanto
