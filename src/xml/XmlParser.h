#pragma once

#include "base/Text.h"
#include "xml/XmlElementIndex.h"
#include "xml/XmlReport.h"

#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

// The single left-to-right pass that builds the element index of a document
// text. It recognises start, end and empty-element tags, text, CDATA
// sections, processing instructions, comments and a document type
// declaration, reports every fault it meets and decides well-formedness.
class XmlParser {
public:
    XmlParser(TextView text, XmlElementIndex& index, XmlReport& report, bool ignoreAsciiCase);

    // Rebuilds the index; true when the document is well-formed: no fault
    // was met, and there is exactly one top-level element.
    bool Parse();

private:
    struct OpenElement {
        uint32_t element;
        uint32_t nameLength;
    };

    // Each returns the offset where scanning goes on, or npos when the text
    // ended inside the node (already reported).
    size_t ParseStartTag(size_t lt);
    size_t ParseEndTag(size_t lt);
    size_t ParseExclamation(size_t lt);
    size_t ParseDocumentType(size_t lt);
    size_t SkipPast(size_t lt, size_t from, TextView terminator, std::string_view nodeKind);

    TextView OpenName(const OpenElement& open) const;
    std::optional<size_t> FindOpen(TextView name);
    void Push(OpenElement open);
    void Pop();
    void CloseUnended(size_t at);

    void Fault(std::string_view word, std::string_view attribute, TextView value, size_t offset,
               std::optional<size_t> offset2 = std::nullopt);
    void Unterminated(std::string_view nodeKind, size_t offset);
    // A document beyond the limits of the stored layout.
    void LimitExceeded(std::string_view what, size_t offset);

    Text FoldedKey(TextView name) const;

    TextView text_;
    XmlElementIndex& index_;
    XmlReport& report_;
    bool ignoreAsciiCase_;
    std::vector<OpenElement> open_;
    // Count of open elements per name, kept only once an end tag has failed
    // to close the innermost element, so that a run of stray end tags below a
    // deep stack costs no more than a look-up each.
    std::optional<std::unordered_map<Text, uint32_t>> openNames_;
};
