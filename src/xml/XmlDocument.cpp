/*
 * Keeps the document text, its element index and a three-position cursor in step. SetText and
 * LoadFile replace the text and hand it to XmlParser with index_ and report_. FindElement,
 * EnterElement and LeaveElement move the cursor along the index links. AddElement and SetAttribute
 * splice markup into the text and then patch the starts, lengths and links of the affected
 * records. The reading and writing flags bracket each file call, and SetText, LoadFile, SaveFile,
 * FindElement, AddElement and SetAttribute consult them first. GetAttribute keeps the attribute
 * spans of one element until TextChanged drops them.
 */
#include "xml/XmlDocument.h"

#include "xml/XmlEscape.h"
#include "xml/XmlFile.h"
#include "xml/XmlMarkup.h"
#include "xml/XmlParser.h"

namespace {

// Both file-operation bits; SetDocFlags preserves them and entry points refuse work while either
// is set.
constexpr uint32_t kInProgress = kXmlReading | kXmlWriting;
constexpr TextView kLineEnd = u"\r\n";

// Any character that ends the name early makes XmlNameLength fall short of the view's size, so a
// name with a space or markup in it fails.
bool IsValidName(TextView name)
{
    return !name.empty() && IsXmlNameStart(name[0]) && XmlNameLength(name, 0) == name.size();
}

} // namespace

std::atomic<uint32_t> XmlDocument::ansiCodePage_{1252};

void XmlDocument::SetInterfaceLanguage(int languageId)
{
    SetAnsiCodePage(languageId == 2052 ? 936 : 1252);
}

void XmlDocument::SetAnsiCodePage(uint32_t codePage)
{
    ansiCodePage_.store(codePage, std::memory_order_relaxed);
}

uint32_t XmlDocument::GetAnsiCodePage()
{
    return ansiCodePage_.load(std::memory_order_relaxed);
}

void XmlDocument::SetDocFlags(uint32_t flags)
{
    // Example: while reading, SetDocFlags(kXmlWriting | kXmlIgnoreCase) keeps kXmlReading, drops
    // the passed writing bit and sets ignore-case.
    flags_ = (flags_ & kInProgress) | (flags & (kXmlByteOrderFlags | kXmlIgnoreCase));
}

bool XmlDocument::SetText(const char16_t* text)
{
    return SetText(text ? TextView(text) : TextView());
}

bool XmlDocument::SetText(TextView text)
{
    if (flags_ & kInProgress)
        return false;
    text_ = text;
    report_.Clear();
    return Parse();
}

bool XmlDocument::Parse()
{
    // The old attribute cache names a record of the replaced index, so it goes before parsing; the
    // cursor is reset afterwards for the same reason.
    TextChanged();
    const bool wellFormed = XmlParser(text_, index_, report_, IgnoresCase()).Parse();
    ResetPosition();
    return wellFormed;
}

bool XmlDocument::LoadFile(TextView path)
{
    if (flags_ & kInProgress)
        return false;
    report_.Clear();
    // The old byte order is dropped before reading, and the reading bit makes nested SetText,
    // LoadFile and SaveFile calls fail until the read returns.
    flags_ = (flags_ & ~kXmlByteOrderFlags) | kXmlReading;
    uint32_t byteOrder = 0;
    const bool read = ReadXmlFile(path, GetAnsiCodePage(), text_, byteOrder, report_);
    // The byte order found by ReadXmlFile is kept even when the read failed.
    flags_ = (flags_ & ~kInProgress) | byteOrder;
    if (!read) {
        text_.clear();
        TextChanged();
        // Only record 0 remains, so no record points into the cleared text.
        index_.Reset(0);
        ResetPosition();
        return false;
    }
    return Parse();
}

bool XmlDocument::SaveFile(TextView path)
{
    if (flags_ & kInProgress)
        return false;
    report_.Clear();
    flags_ |= kXmlWriting;
    const bool written = WriteXmlFile(path, text_, GetAnsiCodePage(), flags_ & kXmlByteOrderFlags, report_);
    flags_ &= ~kInProgress;
    return written;
}

TextView XmlDocument::TagName(uint32_t element) const
{
    // The +1 skips the '<'; the name runs as far as XmlNameLength reaches from there.
    const size_t at = index_[element].start + 1;
    return TextView(text_).substr(at, XmlNameLength(text_, at));
}

bool XmlDocument::FindElement(TextView tagName)
{
    if ((flags_ & kXmlWriting) || index_.Size() == 0)
        return false;
    // Record 0's firstChild is the top level, so a reset cursor searches the root elements; with a
    // current element the search resumes after it, so repeated calls walk the siblings.
    uint32_t candidate = current_ ? index_[current_].nextSibling : index_[parent_].firstChild;
    for (; candidate; candidate = index_[candidate].nextSibling) {
        if (tagName.empty() || SameXmlName(TagName(candidate), tagName, IgnoresCase())) {
            parent_ = index_[candidate].parent;
            current_ = candidate;
            child_ = 0;
            return true;
        }
    }
    return false;
}

bool XmlDocument::EnterElement()
{
    if (current_ == 0)
        return false;
    parent_ = current_;
    // child_ is 0 after FindElement, so the next FindElement starts at the first child; after
    // LeaveElement it is the element just left, so FindElement continues after it.
    current_ = child_;
    child_ = 0;
    return true;
}

bool XmlDocument::LeaveElement()
{
    if (parent_ == 0)
        return false;
    child_ = current_;
    current_ = parent_;
    parent_ = index_[parent_].parent;
    return true;
}

Text XmlDocument::GetAttribute(TextView name) const
{
    if (current_ == 0)
        return {};
    const XmlElementRecord& r = index_[current_];
    const TextView tag = TextView(text_).substr(r.start, r.startTagLength);
    // The spans are listed once per element and reused until the cursor moves or the text changes.
    if (attributesOf_ != current_) {
        ListXmlAttributes(tag, attributes_);
        attributesOf_ = current_;
    }
    for (const XmlAttributeSpan& span : attributes_) {
        if (span.nameLength == name.size()
            && SameXmlName(tag.substr(span.nameStart, span.nameLength), name, IgnoresCase()))
            return UnescapeXmlValue(tag.substr(span.valueStart, span.valueLength));
    }
    return {};
}

Text XmlDocument::GetTagName() const
{
    return current_ ? Text(TagName(current_)) : Text();
}

bool XmlDocument::SpliceFits(size_t length, size_t insertLength) const
{
    // Callers pass a `length` lying within the text, so the subtraction cannot wrap.
    return text_.size() - length + insertLength <= kXmlMaxTextLength;
}

bool XmlDocument::AddElement(TextView tagName)
{
    if ((flags_ & kXmlReading) || !IsValidName(tagName))
        return false;
    // For "item" the markup is "<item/>" (7 units), and CR LF makes 9; the record covers only the
    // 7.
    Text markup = u"<" + Text(tagName) + u"/>";
    const size_t tagLength = markup.size();
    markup += kLineEnd;
    if (tagLength > kXmlMaxStartTagLength)
        return false;

    // The new element goes after `previous` when there is one, else into
    // `parent` as its only child.
    const uint32_t parent = current_ ? index_[current_].parent : parent_;
    const uint32_t previous = current_ ? current_ : index_.LastChild(parent);
    // The new element would sit one level deeper than its parent, and depth is a 16-bit field.
    if (parent && index_[parent].depth == kXmlMaxDepth)
        return false;

    size_t at;
    Text insert = markup;
    size_t replaced = 0;
    size_t offsetInInsert = 0;
    bool splitParent = false;
    if (previous) {
        const XmlElementRecord& p = index_[previous];
        at = p.start + p.length;
        // Skipping the white space puts the new element just before the next tag, so
        // "<a/>\r\n<b/>" becomes "<a/>\r\n<new/>\r\n<b/>".
        while (at < text_.size() && IsXmlSpace(text_[at]))
            ++at;
    } else if (parent == 0) {
        at = text_.size();
    } else {
        const XmlElementRecord& p = index_[parent];
        // An element with kXmlNotEnded also has endTagLength 0 but no "/>" to split.
        splitParent = p.endTagLength == 0 && !(p.flags & kXmlNotEnded);
        if (splitParent) {
            // <parent/> becomes <parent>, CR LF, the new element, </parent>.
            const Text endTag = u"</" + Text(TagName(parent)) + u">";
            if (endTag.size() > kXmlMaxEndTagLength)
                return false;
            // Every '/' before the final '>' goes, or "<p//>" would stay empty.
            at = p.start + p.startTagLength - 1;
            // For "<p/>" at moves from '>' back to '/', so replaced is 2 and "/>" is swapped for
            // ">", CR LF, the new element and "</p>".
            while (at > p.start && text_[at - 1] == u'/')
                --at;
            replaced = p.start + p.startTagLength - at;
            insert = u">" + Text(kLineEnd) + markup + endTag;
            offsetInInsert = 1 + kLineEnd.size();
        } else {
            // The new element goes right before the end tag, as the last child.
            at = p.start + p.length - p.endTagLength;
        }
    }

    if (!SpliceFits(replaced, insert.size()))
        return false;
    // The record is taken before the text changes, so failing here leaves the text as it was.
    const uint32_t e = index_.Add();
    if (e == 0)
        return false;
    text_.replace(at, replaced, insert);
    TextChanged();
    const int64_t delta = static_cast<int64_t>(insert.size()) - static_cast<int64_t>(replaced);
    if (previous) {
        index_.ShiftFollowing(previous, delta, false);
        index_.GrowAncestors(previous, delta);
    } else if (parent) {
        XmlElementRecord& p = index_[parent];
        if (splitParent) {
            // For "<p/>": startTagLength 4 - 1 = 3; insert is 15 units, 15 - 3 - 9 = 4 for "</p>";
            // delta 13 gives length 17.
            p.startTagLength = static_cast<uint32_t>(p.startTagLength - (replaced - 1));
            p.endTagLength = static_cast<uint32_t>(insert.size() - offsetInInsert - markup.size());
        }
        p.length = static_cast<uint32_t>(p.length + delta);
        index_.ShiftFollowing(parent, delta, false);
        index_.GrowAncestors(parent, delta);
    }

    XmlElementRecord& r = index_[e];
    // When splitting, the new element begins after the ">" and CR LF.
    r.start = static_cast<uint32_t>(at + offsetInInsert);
    r.length = static_cast<uint32_t>(tagLength);
    r.startTagLength = static_cast<uint32_t>(tagLength);
    r.depth = static_cast<uint16_t>(parent ? index_[parent].depth + 1 : 0);
    if (previous)
        index_.InsertAfter(previous, e);
    else
        index_.AppendChild(parent, e);
    parent_ = parent;
    current_ = e;
    child_ = 0;
    return true;
}

bool XmlDocument::SetAttribute(TextView name, TextView value)
{
    if ((flags_ & kXmlReading) || current_ == 0 || !IsValidName(name))
        return false;
    XmlElementRecord& r = index_[current_];
    const TextView tag = TextView(text_).substr(r.start, r.startTagLength);
    const Text quoted = u"\"" + EscapeXmlValue(value) + u"\"";

    size_t at;
    size_t replaced = 0;
    Text insert;
    // A present attribute has its quoted value replaced; one written without a value also gets
    // "=".
    if (const auto span = FindXmlAttribute(tag, name, IgnoresCase())) {
        at = r.start + span->quotedStart;
        replaced = span->quotedLength;
        insert = span->hasValue ? quoted : u"=" + quoted;
    } else {
        const bool empty = tag.size() >= 2 && tag[tag.size() - 2] == u'/';
        // The new attribute goes before "/>" or ">", so "<a/>" becomes "<a k=\"v\"/>".
        at = r.start + tag.size() - (empty ? 2 : 1);
        insert = u" " + Text(name) + u"=" + quoted;
    }
    const int64_t delta = static_cast<int64_t>(insert.size()) - static_cast<int64_t>(replaced);
    // The start-tag length is a 22-bit field and must still hold the grown tag.
    if (r.startTagLength + delta > kXmlMaxStartTagLength || !SpliceFits(replaced, insert.size()))
        return false;
    text_.replace(at, replaced, insert);
    TextChanged();
    r.startTagLength = static_cast<uint32_t>(r.startTagLength + delta);
    r.length = static_cast<uint32_t>(r.length + delta);
    // The start tag precedes every descendant, so their starts move as well.
    index_.ShiftFollowing(current_, delta, true);
    index_.GrowAncestors(current_, delta);
    return true;
}
