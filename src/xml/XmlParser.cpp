/*
 * Builds the element index in one pass: Parse finds each '<' and hands it to the start-tag,
 * end-tag, exclamation or processing-instruction reader, each returning where scanning resumes.
 * Open elements wait on open_; an end tag closes the nearest open element of its name and
 * force-closes any opened after it, and CloseUnended closes the rest at the end of text. Every
 * fault passes through Fault, which writes a report record and marks record 0, the document,
 * ill-formed.
 */
#include "xml/XmlParser.h"

#include "xml/XmlMarkup.h"

#include <algorithm>

namespace {

constexpr size_t npos = TextView::npos;

} // namespace

XmlParser::XmlParser(TextView text, XmlElementIndex& index, XmlReport& report, bool ignoreAsciiCase)
    : text_(text), index_(index), report_(report), ignoreAsciiCase_(ignoreAsciiCase)
{
}

bool XmlParser::Parse()
{
    // The index is reset before the size check so an oversized text leaves an empty index. The
    // value passed is one per 64 characters plus 8, e.g. 72 for 4,096 characters, capped at
    // kXmlMaxTextLength.
    index_.Reset(static_cast<uint32_t>(std::min<size_t>(text_.size() / 64 + 8, kXmlMaxTextLength)));
    open_.clear();
    openNames_.reset();
    if (text_.size() > kXmlMaxTextLength) {
        LimitExceeded("offset", 0);
        return false;
    }
    index_[0].length = static_cast<uint32_t>(text_.size());

    const size_t n = text_.size();
    size_t pos = 0;
    // A reader returns npos when the text ended inside a node or a limit was hit; npos exceeds n,
    // so that ends the loop too.
    while (pos < n) {
        const size_t lt = text_.find(u'<', pos);
        if (lt == npos)
            break;
        if (lt + 1 >= n) {
            Unterminated("tag", lt);
            break;
        }
        const char16_t c = text_[lt + 1];
        if (c == u'/') {
            pos = ParseEndTag(lt);
        } else if (c == u'?') {
            pos = SkipPast(lt, lt + 2, u"?>", "processing_instruction");
        } else if (c == u'!') {
            pos = ParseExclamation(lt);
        } else if (IsXmlNameStart(c)) {
            pos = ParseStartTag(lt);
        } else {
            // A '<' not followed by a name start, such as "< b" or "<1", is reported and scanning
            // resumes right after it, so the rest is read as text.
            Fault("first_tag_syntax", "", {}, lt);
            pos = lt + 1;
        }
    }
    CloseUnended(n);

    const XmlElementRecord& document = index_[0];
    if (document.firstChild == 0) {
        report_.Add("no_root_element");
        return false;
    }
    if (index_[document.firstChild].nextSibling != 0) {
        report_.Add("root_has_sibling");
        return false;
    }
    return (document.flags & kXmlIllFormed) == 0;
}

size_t XmlParser::ParseStartTag(size_t lt)
{
    const size_t n = text_.size();
    const size_t nameLength = XmlNameLength(text_, lt + 1);
    size_t i = lt + 1 + nameLength;
    // Quoted runs are jumped over whole, so <a t="x>y"> ends at its last '>'; a quote left open
    // ends the search at npos.
    while (i < n && text_[i] != u'>') {
        const char16_t c = text_[i];
        if (c == u'"' || c == u'\'') {
            i = text_.find(c, i + 1);
            if (i == npos)
                break;
        }
        ++i;
    }
    if (i >= n) {
        Unterminated("start_tag", lt);
        return npos;
    }
    const size_t tagLength = i + 1 - lt;
    // Limits are checked in this order before any record is added, and each stops the whole parse;
    // the elements still open are then closed at the end of text.
    if (tagLength > kXmlMaxStartTagLength) {
        LimitExceeded("start_tag", lt);
        return npos;
    }
    if (open_.size() > kXmlMaxDepth) {
        LimitExceeded("depth", lt);
        return npos;
    }
    const uint32_t e = index_.Add();
    if (e == 0) {
        LimitExceeded("elements", lt);
        return npos;
    }
    const uint32_t parent = open_.empty() ? 0 : open_.back().element;
    XmlElementRecord& r = index_[e];
    r.start = static_cast<uint32_t>(lt);
    r.startTagLength = static_cast<uint32_t>(tagLength);
    r.depth = static_cast<uint16_t>(open_.size());
    index_.AppendChild(parent, e);
    // An empty-element tag such as <br/> is complete at once and never pushed; others stay open
    // and flagged until their end tag.
    if (text_[i - 1] == u'/') {
        r.length = static_cast<uint32_t>(tagLength);
    } else {
        r.flags |= kXmlNotEnded;  // until its end tag is met
        Push({e, static_cast<uint32_t>(nameLength)});
    }
    return i + 1;
}

size_t XmlParser::ParseEndTag(size_t lt)
{
    const size_t nameAt = lt + 2;
    const size_t nameLength = XmlNameLength(text_, nameAt);
    const size_t gt = text_.find(u'>', nameAt + nameLength);
    if (gt == npos) {
        Unterminated("end_tag", lt);
        return npos;
    }
    const TextView name = text_.substr(nameAt, nameLength);
    const auto found = FindOpen(name);
    // An end tag matching no open element is reported and skipped; the open stack is left as it
    // was.
    if (!found) {
        Fault("lone_end_tag", "tagname", name, lt, gt + 1);
        return gt + 1;
    }
    const size_t endTagLength = gt + 1 - lt;
    if (endTagLength > kXmlMaxEndTagLength) {
        LimitExceeded("end_tag", lt);
        return npos;
    }
    // Elements opened after the match are closed at the '<' of this end tag; e.g. in <a><b></a>, b
    // is reported unended and its length ends where </a> begins.
    while (open_.size() > *found + 1) {
        const uint32_t e = open_.back().element;
        Fault("unended_start_tag", "tagname", OpenName(open_.back()), index_[e].start, lt);
        index_[e].length = static_cast<uint32_t>(lt - index_[e].start);
        Pop();
    }
    XmlElementRecord& r = index_[open_.back().element];
    r.length = static_cast<uint32_t>(gt + 1 - r.start);
    r.endTagLength = static_cast<uint32_t>(endTagLength);
    r.flags &= static_cast<uint16_t>(~kXmlNotEnded);
    Pop();
    return gt + 1;
}

size_t XmlParser::ParseExclamation(size_t lt)
{
    const size_t n = text_.size();
    if (lt + 2 >= n) {
        Unterminated("tag", lt);
        return npos;
    }
    switch (text_[lt + 2]) {
    case u'-':
        // A comment needs <!--; after a malformed <!- or <![ the scan resumes at lt + 2, so the
        // remainder is read as text.
        if (lt + 3 < n && text_[lt + 3] != u'-') {
            Fault("comment_tag_syntax", "", {}, lt);
            return lt + 2;
        }
        return SkipPast(lt, lt + 4, u"-->", "comment");
    case u'[':
        if (lt + 3 < n && text_[lt + 3] != u'C') {
            Fault("cdata_section_syntax", "", {}, lt);
            return lt + 2;
        }
        return SkipPast(lt, lt + 3, u"]]>", "cdata_section");
    case u'D':
        return ParseDocumentType(lt);
    default:
        Fault("exclamation_tag_syntax", "", {}, lt);
        return lt + 2;
    }
}

size_t XmlParser::ParseDocumentType(size_t lt)
{
    const size_t n = text_.size();
    bool inSubset = false;
    // Quoted literals are skipped whole, and '>' inside the [ ] internal subset does not end the
    // declaration. Subset comments are skipped to -->, and other <! declarations not starting with
    // E, A or N are flagged, the scan moving on two characters.
    for (size_t i = lt + 2; i < n;) {
        const char16_t c = text_[i];
        if (c == u'"' || c == u'\'') {
            const size_t close = text_.find(c, i + 1);
            if (close == npos)
                break;
            i = close + 1;
        } else if (c == u'[') {
            inSubset = true;
            ++i;
        } else if (c == u']') {
            inSubset = false;
            ++i;
        } else if (c == u'>' && !inSubset) {
            return i + 1;
        } else if (inSubset && c == u'<' && i + 2 < n && text_[i + 1] == u'!') {
            const char16_t kind = text_[i + 2];
            if (kind == u'-' && i + 3 < n && text_[i + 3] == u'-') {
                const size_t end = text_.find(u"-->", i + 4);
                if (end == npos)
                    break;
                i = end + 3;
            } else {
                if (kind != u'E' && kind != u'A' && kind != u'N')
                    Fault("doctype_tag_syntax", "", {}, i);
                i += 2;
            }
        } else {
            ++i;
        }
    }
    Unterminated("document_type", lt);
    return npos;
}

size_t XmlParser::SkipPast(size_t lt, size_t from, TextView terminator, std::string_view nodeKind)
{
    const size_t end = text_.find(terminator, from);
    if (end == npos) {
        Unterminated(nodeKind, lt);
        return npos;
    }
    return end + terminator.size();
}

TextView XmlParser::OpenName(const OpenElement& open) const
{
    return text_.substr(index_[open.element].start + 1, open.nameLength);
}

Text XmlParser::FoldedKey(TextView name) const
{
    Text key(name);
    if (ignoreAsciiCase_) {
        // Folding A–Z when case is ignored makes map keys equal exactly when SameXmlName would
        // call the names equal.
        for (char16_t& c : key) {
            if (c >= u'A' && c <= u'Z')
                c = static_cast<char16_t>(c + 32);
        }
    }
    return key;
}

// The innermost element is tried first without the map; only when that fails is the per-name count
// built from the whole stack, and a zero count answers without walking it. Otherwise the stack is
// walked outward from the innermost, so the deepest element of that name is chosen.
std::optional<size_t> XmlParser::FindOpen(TextView name)
{
    if (open_.empty())
        return std::nullopt;
    if (SameXmlName(OpenName(open_.back()), name, ignoreAsciiCase_))
        return open_.size() - 1;
    if (!openNames_) {
        openNames_.emplace();
        for (const OpenElement& open : open_)
            ++(*openNames_)[FoldedKey(OpenName(open))];
    }
    const auto it = openNames_->find(FoldedKey(name));
    if (it == openNames_->end() || it->second == 0)
        return std::nullopt;
    for (size_t k = open_.size(); k-- > 0;) {
        if (SameXmlName(OpenName(open_[k]), name, ignoreAsciiCase_))
            return k;
    }
    return std::nullopt;
}

void XmlParser::Push(OpenElement open)
{
    open_.push_back(open);
    if (openNames_)
        ++(*openNames_)[FoldedKey(OpenName(open))];
}

void XmlParser::Pop()
{
    // The count is decreased before pop_back because the name is read from the record of the
    // element being removed.
    if (openNames_)
        --(*openNames_)[FoldedKey(OpenName(open_.back()))];
    open_.pop_back();
}

void XmlParser::CloseUnended(size_t at)
{
    while (!open_.empty()) {
        const uint32_t e = open_.back().element;
        Fault("unended_start_tag", "tagname", OpenName(open_.back()), index_[e].start);
        index_[e].length = static_cast<uint32_t>(at - index_[e].start);
        Pop();
    }
}

void XmlParser::Fault(std::string_view word, std::string_view attribute, TextView value, size_t offset,
                      std::optional<size_t> offset2)
{
    index_[0].flags |= kXmlIllFormed;
    XmlReport::Details details{attribute, Text(value), "offset", static_cast<int64_t>(offset), std::nullopt};
    if (offset2)
        details.offset2 = static_cast<int64_t>(*offset2);
    report_.Add(word, details);
}

void XmlParser::Unterminated(std::string_view nodeKind, size_t offset)
{
    Fault("unterminated_tag_syntax", "type", AsciiToText(nodeKind), offset);
}

void XmlParser::LimitExceeded(std::string_view what, size_t offset)
{
    Fault("limit_exceeded", "type", AsciiToText(what), offset);
}
