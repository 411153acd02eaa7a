#include "parser/engine/candidate_search.h"

namespace korvanto {
namespace sft {

int SearchCandidates(CCodeTemplate&, FieldNode&) { return 0; }

int RunChildPass(CCodeTemplate&, FieldNode&) { return 0; }

int PropagateWeight(CCodeTemplate&, FieldNode&, int, std::vector<FieldNode*>&) { return 0; }

int ClearWeakFields(CCodeTemplate&, FieldNode&) { return 0; }

bool LiesInGap(const FieldNode&, int, int) { return false; }

int UncoveredPercent(const FieldNode&) { return 0; }

}  // namespace sft
}  // namespace korvanto
