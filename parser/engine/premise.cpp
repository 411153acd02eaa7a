/*
 * Evaluates premise conditions against a parse's field tree, either by reading the premise text on
 * every call or from a PreparedPremise that PreparePremise built once. SplitTerm cuts each term
 * into a name, an operator and a pattern. Compares then decides the term on the field that the
 * name leads to: an empty pattern tests for an empty value, the marker tests the field's noValue
 * flag, and any other pattern is searched in the value. The prepared path is taken only while
 * PreparedAt finds the same text at the owner's index. Declared fields stand in for name lookup
 * only when the tree passed in is the specification's root.
 */
#include "parser/engine/premise.h"

#include "parser/engine/field_tree.h"
#include "parser/engine/template_run.h"
#include "parser/engine/text_utils.h"

namespace korvanto {
namespace sft {

namespace {

// A pattern equal to this text tests whether the field has no value (noValue) rather than
// searching its value.
const char kNotFoundMarker[] = "SFT_FIELD_NOT_FOUND";

using Operator = PreparedPremise::Operator;

// Splits a term at its operator; "!=" is looked for before "=".
Operator SplitTerm(std::string_view term, std::string_view& name, std::string_view& pattern) {
    // "!=" is looked for first because in "a!=b" a search for '=' alone would give the name "a!",
    // the pattern "b" and kEqual.
    size_t p = term.find("!=");
    if (p != std::string_view::npos) {
        name = term.substr(0, p);
        pattern = term.substr(p + 2);
        return Operator::kNotEqual;
    }
    p = term.find('=');
    if (p != std::string_view::npos) {
        name = term.substr(0, p);
        pattern = term.substr(p + 1);
        return Operator::kEqual;
    }
    // A term with no operator, such as a bare name, holds on any tree in both TermHolds and
    // Compares.
    return Operator::kNone;
}

// Whether a term with this pattern searches the value with it; else it
// asks for an empty value or for a field without one.
bool Searches(std::string_view pattern) { return !pattern.empty() && pattern != kNotFoundMarker; }

// Whether the term holds on the field it names (null: none); matches(value)
// searches the value for the term's pattern.
template <typename Matches>
bool Compares(Operator op, const FieldNode* node, std::string_view pattern, Matches matches) {
    if (op == Operator::kNone) return true;
    // A named field that is not found makes both "=" and "!=" false, so "x!=y" does not hold when
    // x is missing.
    if (node == nullptr) return false;
    bool matched;
    if (pattern.empty()) {
        matched = node->value.empty();
    } else if (pattern == kNotFoundMarker) {
        matched = node->noValue;
    } else {
        matched = matches(node->value);
    }
    // Negation is applied last: with "!=", an empty pattern holds on a non-empty value, and the
    // marker holds on a field that has a value.
    return op == Operator::kEqual ? matched : !matched;
}

bool TermHolds(std::string_view term, const FieldNode* root) {
    std::string_view name;
    std::string_view pattern;
    const Operator op = SplitTerm(term, name, pattern);
    if (op == Operator::kNone) return true;
    // The name is looked up in the tree on every call here, while the prepared path can take the
    // field from the declared fields.
    return Compares(op, FindField(name, root), pattern,
                    [pattern](const std::string& value) { return RegexSearchFinds(value, std::string(pattern)); });
}

// The prepared form of the premise at premiseIndex; null when spec keeps no
// prepared premises or that place holds another text.
const PreparedPremise* PreparedAt(const CCodeTemplate& spec, const std::string& premise, int premiseIndex) {
    const PreparedDeclarations* declarations = spec.specification.preparedDeclarations.get();
    // Without prepared declarations, or without a tree in them, the caller falls back to reading
    // the premise text.
    if (declarations == nullptr || !declarations->tree) return nullptr;
    const PreparedPremise* prepared = declarations->tree->PremiseAt(premiseIndex);
    // The text check guards against an index that now holds another premise: on a mismatch the
    // caller reads the text instead of testing the wrong terms.
    return prepared != nullptr && prepared->text == premise ? prepared : nullptr;
}

}  // namespace

PreparedPremise PreparePremise(const std::string& premise, const std::function<int(std::string_view)>& resolve) {
    PreparedPremise prepared;
    prepared.text = premise;
    // Any "&&" makes the whole premise a conjunction split on "&&"; in "a=x||b=y&&c=z" the first
    // term keeps the pattern "x||b=y".
    prepared.all = premise.find("&&") != std::string::npos;
    ForEachSegment(premise, prepared.all ? "&&" : "||", [&](std::string_view term) {
        std::string_view name;
        std::string_view pattern;
        const Operator op = SplitTerm(term, name, pattern);
        const bool searches = op != Operator::kNone && Searches(pattern);
        // Terms without an operator get kNoSuchField without calling resolve. Only searching terms
        // get a compiled pattern, because Compares calls matches only for those.
        prepared.terms.push_back({op, std::string(name), std::string(pattern),
                                  op != Operator::kNone ? resolve(name) : kNoSuchField,
                                  searches ? SearchPattern(std::string(pattern)) : SearchPattern()});
    });
    std::string name;
    // Splitting on "&&" alone matches the text path of ForEachNamedField, so both paths visit the
    // same names.
    ForEachSegment(premise, "&&", [&](std::string_view term) {
        if (PremiseTermName(term, name)) prepared.namedFields.push_back(resolve(name));
    });
    return prepared;
}

bool EvaluatePremiseTerm(const std::vector<std::string>& terms, int& holdCount, const FieldNode* root) {
    for (const std::string& term : terms) {
        if (TermHolds(term, root)) ++holdCount;
    }
    // holdCount keeps whatever the caller passed in; the result is true when the final count
    // equals terms.size(), e.g. 3 of 3 starting from 0.
    return holdCount == static_cast<int>(terms.size());
}

// Every term is tested, also once the outcome is known: each spends its
// pattern work.
bool EvaluatePremise(const std::string& premise, const FieldNode* root) {
    const bool all = premise.find("&&") != std::string::npos;
    int terms = 0;
    int holdCount = 0;
    ForEachSegment(premise, all ? "&&" : "||", [&](std::string_view term) {
        ++terms;
        if (TermHolds(term, root)) ++holdCount;
    });
    return all ? holdCount == terms : holdCount >= 1;
}

bool EvaluatePremise(const CCodeTemplate& spec, const std::string& premise, int premiseIndex, const FieldNode* root) {
    const PreparedPremise* prepared = PreparedAt(spec, premise, premiseIndex);
    // Without a matching prepared premise the text-reading overload decides, so both paths give
    // the same answer for a text.
    if (prepared == nullptr) return EvaluatePremise(premise, root);
    // The declared fields stand for names found from the tree's root only.
    static const std::vector<FieldNode*> kNone;
    const std::vector<FieldNode*>& declared = root == spec.root.get() ? spec.declaredFields : kNone;
    int holdCount = 0;
    for (const PreparedPremise::Term& term : prepared->terms) {
        const auto matches = [&term](const std::string& value) { return RegexSearchFinds(value, term.search); };
        const FieldNode* field = DeclaredField(declared, term.fieldIndex, term.name, root);
        if (Compares(term.op, field, term.pattern, matches)) ++holdCount;
    }
    const int terms = static_cast<int>(prepared->terms.size());
    return prepared->all ? holdCount == terms : holdCount >= 1;
}

void ForEachNamedField(const CCodeTemplate& spec, const std::string& premise, int premiseIndex, FieldNode* root,
                       const std::function<void(FieldNode&)>& visit) {
    const PreparedPremise* prepared = PreparedAt(spec, premise, premiseIndex);
    // The shortcut also needs a non-empty declaredFields, because namedFields indexes into it;
    // otherwise names are looked up by text in root.
    if (prepared != nullptr && root == spec.root.get() && !spec.declaredFields.empty()) {
        for (const int index : prepared->namedFields) {
            // Names that did not resolve at preparation are skipped, just as a name without a
            // field is skipped in the text path below.
            if (index != kNoSuchField) visit(*spec.declaredFields[static_cast<size_t>(index)]);
        }
        return;
    }
    std::string name;
    ForEachSegment(premise, "&&", [&](std::string_view term) {
        if (!PremiseTermName(term, name)) return;
        FieldNode* named = FindField(name, root);
        if (named != nullptr) visit(*named);
    });
}

bool PremiseTermName(std::string_view term, std::string& name) {
    std::string_view nameView;
    std::string_view pattern;
    if (SplitTerm(term, nameView, pattern) == Operator::kNone) return false;
    name.assign(nameView);
    return true;
}

std::vector<std::string> SplitPremise(const LocationOption& option) {
    std::vector<std::string> names;
    const OptionDeclaration& declared = option.declared();
    // Reference fields come first, start before end, and empty ones are left out.
    if (!declared.startReference.referenceField.empty()) names.push_back(declared.startReference.referenceField);
    if (!declared.endReference.referenceField.empty()) names.push_back(declared.endReference.referenceField);
    if (declared.premise.empty()) return names;
    // Only "&&" separates names here: a "||" stays inside its term.
    for (const std::string& term : SplitByString(declared.premise, "&&")) {
        std::string name;
        if (PremiseTermName(term, name)) names.push_back(name);
    }
    return names;
}

}  // namespace sft
}  // namespace korvanto
