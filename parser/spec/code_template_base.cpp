#include "parser/spec/code_template_base.h"

#include "parser/engine/dedicated_registry.h"

namespace korvanto {
namespace sft {

CCodeTemplateBase::CCodeTemplateBase() = default;

CCodeTemplateBase::~CCodeTemplateBase() {
    if (holdsLibrary) GetDedicatedLibraryRegistry().ReleaseLibrary(dedicatedLibrary);
}

}  // namespace sft
}  // namespace korvanto
