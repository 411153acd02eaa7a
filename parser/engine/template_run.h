// One run of a code specification over one code text: the steps that
// CCodeTemplate::Extract (declared with the template in records.h) takes,
// and the checks of the field tree it builds.
#pragma once

#include "parser/engine/field_tree.h"
#include "parser/engine/json_content.h"
#include "parser/engine/records.h"

#include <json/value.h>

#include <memory>
#include <string>

namespace korvanto {
namespace sft {

// Codes of a template run besides those of pre-processing.
constexpr int kNotCodeText = -90004;
constexpr int kJsonContentInvalid = -10030;
constexpr int kFieldReferenceInvalid = -10033;

// What every run of a specification reads from its "Fields" that no code
// text changes, made once when the specification is loaded and read-only
// after that.
struct PreparedDeclarations {
    // Keeps a reference to fields, which must outlive it; the validation
    // rules keep their functions' entries in functions (which must outlive
    // it too), when given.
    explicit PreparedDeclarations(const Json::Value& fields, const DedicatedFunctions* functions = nullptr);

    const Json::Value& fields;
    // Whether the styled text of "Fields" holds "XMLKey" or "JSONKey"
    // anywhere: a run then reads the text's XML attributes or JSON content.
    bool mentionsXmlKey = false;
    bool mentionsJsonKey = false;
    // For JSON content: the member names to rename, and how many levels of
    // it the declarations can reach.
    JsonKeyMap jsonKeys;
    int contentDepth = 0;
    // Without JSON content the declared tree does not depend on the text:
    // it is read once, checked (referenceCode: CheckFieldReferences's code)
    // and copied into each run. Null with JSON content.
    std::unique_ptr<PreparedFieldTree> tree;
    int referenceCode = 0;
    // The numbers of the tree's separator texts, which its options keep.
    std::shared_ptr<const SeparatorNumbers> separatorNumbers;
};

// What a loaded specification's pre-processing made of a code text.
struct PreProcessedText {
    std::string codeText;
    int codeFeatureMatch = 0;
};

// A run of a loaded specification over text in two halves, so that a run
// whose pre-processing fails makes no template: the pre-processing (0, or its
// code with message as CCodeTemplate::Extract gives them), then the rest of
// the run in spec, a template made over loaded and text. Together they do
// what spec.Extract(message) does.
int PreProcessForRun(const CCodeTemplateBase& loaded, const std::string& text, PreProcessedText& out,
                     std::string& message);
int ExtractPreProcessed(CCodeTemplate& spec, PreProcessedText preProcessed, std::string& message);

// Whether the pre-processed text is plausible code content: fewer than 10
// bytes of 0x80 and above, making less than 10 % of the text.
bool IsPlausibleCodeText(const std::string& text);
// The name="value" attributes of the text, in text order.
void ReadXmlAttributes(CCodeTemplate& spec, const std::string& text);
// 0, or -10033 when a field of the subtree has a dotted name, an invalid
// length, a reference outside its parent or a separator that its parent's
// child separator takes; records the fields that options refer to.
int CheckFieldReferences(CCodeTemplate& spec, FieldNode& node);
// Destroys, at every level, the children that no declaration reached.
void DeleteUndeclaredChildren(CCodeTemplate& spec, FieldNode& node);
// Fills featureCounts from the code-feature pattern's unit and marks the
// top-level fields whose length is one unit.
void AnalyseUnits(CCodeTemplate& spec);

}  // namespace sft
}  // namespace korvanto
