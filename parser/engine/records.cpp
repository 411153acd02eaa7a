#include "parser/engine/records.h"

namespace korvanto {
namespace sft {

CCodeTemplate::CCodeTemplate() { BuildRoot(); }

CCodeTemplate::CCodeTemplate(const CCodeTemplateBase& base) : CCodeTemplateBase(base) {
    // A per-parse copy reads its declarations from the arguments of the run
    // and must never give back the loaded specification's library reference.
    fields = Json::Value();
    preProcess = Json::Value();
    templateName.clear();
    holdsLibrary = false;
    BuildRoot();
}

CCodeTemplate::~CCodeTemplate() {
    // The nodes erase their vote entries while the table still exists.
    root.reset();
}

void CCodeTemplate::BuildRoot() {
    root = std::make_unique<FieldNode>(this);
    root->fieldName = kRootFieldName;
}

}  // namespace sft
}  // namespace korvanto
