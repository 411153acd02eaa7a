// Premise conditions of fields, options and validation rules: "name=pattern"
// and "name!=pattern" terms joined by "&&" or by "||", evaluated against the
// field tree of one parse. Evaluation only reads the tree.
#pragma once

#include "parser/engine/records.h"
#include "parser/engine/text_utils.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace korvanto {
namespace sft {

// A premise read once when the declarations are prepared: its terms split,
// and the field each term names resolved among the declared fields
// (CCodeTemplate::declaredFields).
struct PreparedPremise {
    enum class Operator { kNone, kEqual, kNotEqual };  // kNone: the term always holds
    struct Term {
        Operator op;
        std::string name;
        std::string pattern;
        int fieldIndex;  // into declaredFields, or kNoSuchField
        // pattern compiled once for a term that searches the value with it:
        // a premise is evaluated many times a parse.
        SearchPattern search;
    };
    std::string text;
    bool all = false;  // terms joined by "&&", else by "||"
    std::vector<Term> terms;
    // Where the fields of the names that ForEachNamedField visits sit
    // among the declared fields (or kNoSuchField), in order.
    std::vector<int> namedFields;
};
// resolve: where the field of a name sits among the declared fields.
PreparedPremise PreparePremise(const std::string& premise, const std::function<int(std::string_view)>& resolve);

// Whether the premise holds; callers skip empty premises.
bool EvaluatePremise(const std::string& premise, const FieldNode* root);
// The same for a premise of spec's tree whose owner keeps its place among
// the prepared premises (premiseIndex): read as prepared while that place
// holds this premise, and its fields taken from the declared fields while
// the tree keeps their shape; else read from the text.
bool EvaluatePremise(const CCodeTemplate& spec, const std::string& premise, int premiseIndex, const FieldNode* root);
// Calls visit(FieldNode*) with the field of each name in the premise's
// "&&" terms (a "||" stays inside its term), in order; a name that leads to
// no field is left out. Prepared premises are read as EvaluatePremise reads
// them.
void ForEachNamedField(const CCodeTemplate& spec, const std::string& premise, int premiseIndex, FieldNode* root,
                       const std::function<void(FieldNode&)>& visit);
// Adds 1 to holdCount for every term that holds (each term is looked at);
// whether holdCount then equals the number of terms.
bool EvaluatePremiseTerm(const std::vector<std::string>& terms, int& holdCount, const FieldNode* root);
// The field names that an option refers to: its start and end reference
// fields, then the names in its premise's "&&" terms. Duplicates stay.
std::vector<std::string> SplitPremise(const LocationOption& option);
// The field name of one premise term: the text before the first "!=", else
// before the first "="; false when the term has neither.
bool PremiseTermName(std::string_view term, std::string& name);

}  // namespace sft
}  // namespace korvanto
