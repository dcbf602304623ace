/*
 * Keeps the element records in pages addressed by a 32-bit index, links them into a tree through
 * parent, first-child and sibling indices, and moves offsets after a text splice. Sibling lists
 * link forward to 0 but backward in a ring: a first child's previousSibling names the last child,
 * which gives LastChild and AppendChild without a walk. Add grows capacity through Reserve, while
 * ShiftFollowing and GrowAncestors walk the links to move starts and lengths by a signed delta.
 */
#include "xml/XmlElementIndex.h"

#include <algorithm>

XmlElementIndex::XmlElementIndex()
{
    Reset(0);
}

void XmlElementIndex::Reset(uint32_t expected)
{
    pages_.clear();
    size_ = 0;
    // At least one slot, so the Add below can create record 0 and leave size_ at 1.
    Reserve(std::max<uint32_t>(expected, 1));
    Add();
}

void XmlElementIndex::Reserve(uint32_t records)
{
    uint64_t remaining = records;
    // Capacity already held counts first; for 100,000 records a full first page leaves 34,464 to
    // find.
    for (auto& page : pages_) {
        if (remaining <= page.capacity())
            return;
        remaining -= page.capacity();
    }
    // Top up the last page before opening new ones.
    if (!pages_.empty() && pages_.back().capacity() < kPageSize) {
        auto& last = pages_.back();
        const uint64_t want = std::min<uint64_t>(kPageSize, last.capacity() + remaining);
        remaining -= want - last.capacity();
        last.reserve(want);
    }
    // At most 65,536 pages of 65,536 records cover every 32-bit index.
    while (remaining > 0 && pages_.size() < kPageSize) {
        const uint64_t want = std::min<uint64_t>(kPageSize, remaining);
        pages_.emplace_back().reserve(want);
        remaining -= want;
    }
}

uint32_t XmlElementIndex::Add()
{
    if (size_ == kXmlMaxTextLength)
        return 0;
    uint32_t page = size_ >> 16;
    if (page >= pages_.size() || pages_[page].size() == pages_[page].capacity()) {
        // Full: grow the whole index by half its size.
        Reserve(size_ + std::max<uint32_t>(size_ / 2, 8));
        page = size_ >> 16;
        // Reserve has reached its page limit and opened no further page.
        if (page >= pages_.size())
            return 0;
    }
    pages_[page].emplace_back();
    return size_++;
}

uint32_t XmlElementIndex::LastChild(uint32_t parent) const
{
    const uint32_t first = (*this)[parent].firstChild;
    return first ? (*this)[first].previousSibling : 0;
}

void XmlElementIndex::AppendChild(uint32_t parent, uint32_t child)
{
    XmlElementRecord& p = (*this)[parent];
    XmlElementRecord& c = (*this)[child];
    c.parent = parent;
    c.nextSibling = 0;
    if (p.firstChild == 0) {
        p.firstChild = child;
        // A sole child is its own last child through the back link.
        c.previousSibling = child;
        c.flags |= kXmlFirstChild;
        return;
    }
    XmlElementRecord& first = (*this)[p.firstChild];
    const uint32_t last = first.previousSibling;
    (*this)[last].nextSibling = child;
    c.previousSibling = last;
    first.previousSibling = child;
}

void XmlElementIndex::InsertAfter(uint32_t previous, uint32_t element)
{
    XmlElementRecord& prev = (*this)[previous];
    XmlElementRecord& e = (*this)[element];
    e.parent = prev.parent;
    e.previousSibling = previous;
    e.nextSibling = prev.nextSibling;
    if (prev.nextSibling) {
        (*this)[prev.nextSibling].previousSibling = element;
    } else {
        // `previous` was the last child, so the first child's back link must now name the new
        // last.
        const uint32_t first = (*this)[prev.parent].firstChild;
        (*this)[first].previousSibling = element;
    }
    prev.nextSibling = element;
}

void XmlElementIndex::ShiftSubtree(uint32_t root, int64_t delta)
{
    uint32_t i = root;
    // A preorder walk without a stack: it descends through firstChild, and where a branch ends it
    // climbs through parent until a next sibling turns up or the walk is back at `root`.
    for (;;) {
        XmlElementRecord& r = (*this)[i];
        r.start = static_cast<uint32_t>(r.start + delta);
        if (r.firstChild) {
            i = r.firstChild;
            continue;
        }
        while (i != root && (*this)[i].nextSibling == 0)
            i = (*this)[i].parent;
        if (i == root)
            return;
        i = (*this)[i].nextSibling;
    }
}

void XmlElementIndex::ShiftFollowing(uint32_t element, int64_t delta, bool withChildren)
{
    if (withChildren) {
        for (uint32_t c = (*this)[element].firstChild; c; c = (*this)[c].nextSibling)
            ShiftSubtree(c, delta);
    }
    // The walk stops at record 0, which is neither shifted nor has siblings; `element`'s own start
    // is left unchanged.
    for (uint32_t i = element; i; i = (*this)[i].parent) {
        for (uint32_t s = (*this)[i].nextSibling; s; s = (*this)[s].nextSibling)
            ShiftSubtree(s, delta);
    }
}

void XmlElementIndex::GrowAncestors(uint32_t element, int64_t delta)
{
    for (uint32_t p = (*this)[element].parent; p; p = (*this)[p].parent)
        (*this)[p].length = static_cast<uint32_t>((*this)[p].length + delta);
}
