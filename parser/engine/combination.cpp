#include "parser/engine/combination.h"

namespace korvanto {
namespace sft {

void LocateField(CCodeTemplate&, FieldNode&) {}

int LocateAndValidateField(CCodeTemplate&, FieldNode&) { return 0; }

int LocateWithReferences(CCodeTemplate&, FieldNode&) { return 0; }

int PropagateVotes(CCodeTemplate&, FieldNode&, int, std::vector<FieldNode*>&) { return 0; }

void RunPostProcess(const CCodeTemplate&, FieldNode&) {}

}  // namespace sft
}  // namespace korvanto
