#include "parser/settings/setting.h"

#include "parser/spec/code_template_base.h"

namespace korvanto {
namespace sft {

CSetting::~CSetting() {
    for (CCodeTemplateBase* t : templates) delete t;
}

}  // namespace sft
}  // namespace korvanto
