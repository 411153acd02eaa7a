#include "parser/engine/records.h"

#include "parser/engine/locator_memo.h"

namespace korvanto {
namespace sft {

CCodeTemplate::CCodeTemplate() : specification(*this) { BuildRoot(); }

CCodeTemplate::CCodeTemplate(const CCodeTemplateBase& base) : specification(base) {
    // The declarations, pre-processing and map tables stay with the loaded
    // specification; holdsLibrary stays false, so nothing is given back.
    mapFile = base.mapFile;
    codeFeaturePattern = base.codeFeaturePattern;
    codeType = base.codeType;
    dedicatedLibrary = base.dedicatedLibrary;
    resourceFolder = base.resourceFolder;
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
