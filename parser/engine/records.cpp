#include "parser/engine/records.h"

#include "parser/engine/locator_memo.h"

#include <atomic>

namespace korvanto {
namespace sft {

uint64_t LocationOption::NewDeclarationNumber() {
    // Specifications are read on several threads at once.
    static std::atomic<uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

CCodeTemplate::CCodeTemplate() : specification(*this) { BuildRoot(); }

CCodeTemplate::CCodeTemplate(const CCodeTemplateBase& base) : specification(base) {
    // Everything loaded stays with the loaded specification; holdsLibrary
    // stays false, so nothing is given back.
    BuildRoot();
}

CCodeTemplate::CCodeTemplate(const CCodeTemplateBase& base, const std::string& text)
    : specification(base), inputText(&text) {}

CCodeTemplate::~CCodeTemplate() {
    // The tree goes first: its nodes name the vote table, which then goes
    // whole, so they need not erase their entries one by one.
    discardsVotes = true;
    root.reset();
}

void CCodeTemplate::SetCodeText(std::string text) {
    if (!root) BuildRoot();
    root->value = text;
    root->rawValue = std::move(text);
}

void CCodeTemplate::BuildRoot() {
    root = std::make_unique<FieldNode>(this);
    root->fieldName = kRootFieldName;
}

}  // namespace sft
}  // namespace korvanto
