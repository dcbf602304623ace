#pragma once

#include "base/Text.h"
#include "xml/XmlDocFlags.h"
#include "xml/XmlElementIndex.h"
#include "xml/XmlMarkup.h"
#include "xml/XmlReport.h"

#include <atomic>
#include <cstdint>
#include <vector>

// One XML document held as a single UTF-16 text, walked and built with a
// cursor element by element. Every configuration, layout, macro and profile
// file of the program goes through it. Edits are splices into the text:
// nothing is re-serialised, so a file keeps its own layout.
//
// The cursor has three positions: the parent, the current element and the
// child (the element to return to after EnterElement). Position 0 is the
// document itself, so after a parse FindElement looks at the top level.
//
// Readers: LoadFile, FindElement(root), EnterElement, then FindElement /
// GetAttribute, with EnterElement / LeaveElement around nested lists.
// Writers: SetText(declaration + CR LF), AddElement(root), EnterElement,
// AddElement / SetAttribute per record, SaveFile.
//
// Failures are results: no operation throws, and any byte sequence given to
// SetText or LoadFile yields true or false. A document beyond the limits of
// the element records (start tags of 4 Mi characters, end tags of 1,023,
// nesting of 65,535, texts of 4 Gi characters) is rejected as ill-formed.
class XmlDocument {
public:
    XmlDocument() = default;

    // The ANSI code page used for files whose encoding is not declared and
    // not UTF-8, or is declared with an unknown name. It follows the
    // interface language: 936 (GBK) for Simplified Chinese (2052), 1252
    // (Western) for every other language, and 1252 until the application
    // says otherwise. Shared by all documents; safe to call from any thread.
    static void SetInterfaceLanguage(int languageId);
    static void SetAnsiCodePage(uint32_t codePage);
    static uint32_t GetAnsiCodePage();

    // Replaces the text and parses it; true when it is well-formed. A null
    // text is taken as empty. False, with nothing changed, during a file
    // operation.
    bool SetText(TextView text);
    bool SetText(const char16_t* text);

    // Reads and converts the file and parses it; true only when it was read
    // and is well-formed. After a failed read the text is empty.
    bool LoadFile(TextView path);

    // Writes the text in the document's encoding: the byte-order mark found
    // by LoadFile if any, else the declared encoding, else UTF-8 without a
    // mark. True when the file was opened and fully written.
    bool SaveFile(TextView path);

    // Moves to the next sibling named `tagName` (any name when empty), or,
    // without a current element, to the first such child of the parent
    // position. On failure the cursor stays where it is.
    bool FindElement(TextView tagName);
    bool EnterElement();
    bool LeaveElement();
    // Moves the cursor back to the document: the next FindElement looks at
    // the top level again.
    void ResetPosition() { parent_ = current_ = child_ = 0; }

    // The unescaped value of an attribute of the current element; empty
    // without a current element or without such an attribute.
    Text GetAttribute(TextView name) const;
    // The tag name of the current element; empty without one.
    Text GetTagName() const;

    // Inserts <tagName/> and CR LF after the current element (before the
    // next tag), or as the last child of the parent position, splitting an
    // empty parent; it becomes the current element. False during a file read
    // and for a name that is no tag name (it would break the text).
    bool AddElement(TextView tagName);
    // Replaces the value of an attribute of the current element in place, or
    // appends the attribute to its start tag; the value is escaped and
    // written in double quotes. False during a file read, without a current
    // element and for a name that is no attribute name.
    bool SetAttribute(TextView name, TextView value);

    const Text& GetText() const { return text_; }
    const Text& GetLoadReport() const { return report_.GetText(); }
    uint32_t GetDocFlags() const { return flags_; }
    // Sets the byte-order flags and kXmlIgnoreCase; the in-progress flags
    // belong to the document.
    void SetDocFlags(uint32_t flags);

private:
    bool Parse();
    bool IgnoresCase() const { return (flags_ & kXmlIgnoreCase) != 0; }
    TextView TagName(uint32_t element) const;
    // Whether replacing `length` characters by `insertLength` keeps the text
    // within the 32-bit offsets.
    bool SpliceFits(size_t length, size_t insertLength) const;

    // Any change of the text makes the attribute list below stale.
    void TextChanged() { attributesOf_ = 0; }

    static std::atomic<uint32_t> ansiCodePage_;

    Text text_;
    XmlElementIndex index_;
    XmlReport report_;
    uint32_t flags_ = 0;
    uint32_t parent_ = 0;
    uint32_t current_ = 0;
    uint32_t child_ = 0;
    // The attributes of one element, listed once for the run of
    // GetAttribute calls with which every reader takes an element apart.
    mutable uint32_t attributesOf_ = 0;
    mutable std::vector<XmlAttributeSpan> attributes_;
};
