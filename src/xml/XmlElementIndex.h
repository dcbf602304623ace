#pragma once

#include <cstdint>
#include <vector>

// One element of the document text. Offsets and lengths count UTF-16 units.
// The widths below are those the stored layout allows; the parser and the
// editing operations refuse documents that would exceed them.
struct XmlElementRecord {
    uint32_t start = 0;              // offset of the '<' of the start tag
    uint32_t length = 0;             // start tag through end tag (or empty-element tag)
    uint32_t startTagLength : 22 = 0;
    uint32_t endTagLength : 10 = 0;  // 0 for an empty-element tag
    uint16_t depth = 0;              // the root element is at depth 0
    uint16_t flags = 0;              // XmlElementFlag bits
    uint32_t parent = 0;             // 0 for the root level
    uint32_t firstChild = 0;
    uint32_t nextSibling = 0;        // 0 for the last child
    uint32_t previousSibling = 0;    // on a first child: the last child of the same parent
};

enum XmlElementFlag : uint16_t {
    kXmlFirstChild = 0x01,
    kXmlNotEnded = 0x02,   // start tag without an end tag
    kXmlIllFormed = 0x04,  // record 0 only
};

constexpr uint32_t kXmlMaxStartTagLength = (1u << 22) - 1;
constexpr uint32_t kXmlMaxEndTagLength = (1u << 10) - 1;
constexpr uint32_t kXmlMaxDepth = 0xFFFF;
constexpr uint32_t kXmlMaxTextLength = 0xFFFFFFFFu;

// The element records of one document in pages of 65,536, addressed by a
// 32-bit index (high 16 bits page, low 16 bits slot). Record 0 stands for
// the document itself and always exists; as a link, 0 means "none".
class XmlElementIndex {
public:
    static constexpr uint32_t kPageSize = 0x10000;

    XmlElementIndex();

    // Drops every record but a fresh record 0 and makes room for `expected`.
    void Reset(uint32_t expected);

    // Appends a zeroed record and returns its index, or 0 when the 32-bit
    // index space is used up.
    uint32_t Add();

    uint32_t Size() const { return size_; }

    XmlElementRecord& operator[](uint32_t i) { return pages_[i >> 16][i & 0xFFFF]; }
    const XmlElementRecord& operator[](uint32_t i) const { return pages_[i >> 16][i & 0xFFFF]; }

    // Links `child` as the last child of `parent`.
    void AppendChild(uint32_t parent, uint32_t child);
    // Links `element` as the sibling right after `previous`.
    void InsertAfter(uint32_t previous, uint32_t element);
    uint32_t LastChild(uint32_t parent) const;

    // Moves the start of every element that follows `element` in document
    // order (its following siblings and theirs up the ancestor chain, with
    // their subtrees) and, when `withChildren`, of its own descendants.
    void ShiftFollowing(uint32_t element, int64_t delta, bool withChildren);
    // Adds `delta` to the length of every ancestor of `element`.
    void GrowAncestors(uint32_t element, int64_t delta);

private:
    void Reserve(uint32_t records);
    void ShiftSubtree(uint32_t root, int64_t delta);

    // Each page is reserved ahead, so a page never reallocates below its
    // final capacity more than the growth rule asks.
    std::vector<std::vector<XmlElementRecord>> pages_;
    uint32_t size_ = 0;
};
