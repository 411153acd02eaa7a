#include "parser/engine/conflicts.h"

namespace korvanto {
namespace sft {

int ResolveConflicts(CCodeTemplate& spec, FieldNode& node) {
    (void)spec;
    (void)node;
    return 0;
}

}  // namespace sft
}  // namespace korvanto
