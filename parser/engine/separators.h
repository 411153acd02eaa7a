// Separator occurrences in a text and the pairing of start and end
// occurrences into candidate places of a field.
#pragma once

#include "parser/engine/records.h"
#include "parser/engine/separator_index.h"

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace korvanto {
namespace sft {

// How the field's parent hands its child separator down to the field.
enum PairingMode : int {
    kPairFree = 0,         // the parent has no child separator
    kPairParentStart = 1,  // the start separators are the parent's
    kPairParentEnd = 2,    // the end separators are the parent's
};

// Pairing every start with every later end takes at most this many
// occurrences of each side, the first ones in the text.
constexpr size_t kMaxPairedOccurrences = 2000;
// The sides are read in place; a parent's starts that must not run past the
// last end are copied, up to this many without a heap block.
constexpr size_t kPairedOccurrencesInPlace = 64;

// Candidates cut from text between start and end occurrences (or from one
// side and a length), each with a priority; those outside [lower, upper) are
// not reliable, and the rest are ranked above them. The candidates' texts
// share one copy of text.
std::vector<Candidate> PairSeparators(const SeparatorOccurrences& starts, const SeparatorOccurrences& ends, int length,
                                      const std::string& text, bool startIncluded, bool endIncluded, int lower,
                                      int upper, PairingMode mode);
// The same candidates appended to candidates, which may hold others: the
// pairs of a long list are made in place once. Their texts share text.
void AppendSeparatorPairs(CandidateList& candidates, OccurrenceView starts, OccurrenceView ends, int length,
                          const std::shared_ptr<const std::string>& text, bool startIncluded, bool endIncluded,
                          int lower, int upper, PairingMode mode);

// The byte string of text from a up to b; when b lies before a, up to the
// end. Never reads outside text.
std::string CutText(const std::string& text, long long a, long long b);
// The same bytes, read in place.
std::string_view CutView(std::string_view text, long long a, long long b);

}  // namespace sft
}  // namespace korvanto
