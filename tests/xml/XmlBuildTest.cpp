/*
 * Tests XmlDocument edits (adding elements, setting attributes and saving), checking both the
 * exact text produced and that the document's cursor stays in step with that text. WalkFromCurrent
 * moves the cursor over the edited document, and WalkOfText does the same over a fresh parse of
 * its text; equal walks show that the edits kept the two in step. Parameterised suites replace
 * attribute values written in different styles and edit start tags written in unusual forms, then
 * reparse the result.
 */
#include "XmlTestFiles.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

constexpr const char16_t* kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";

// The current element, its following siblings and all their descendants as
// "depth:name attr=value ...", walked with the cursor: reveals any record
// that lost step with the text.
void WalkFromCurrent(XmlDocument& doc, const std::vector<Text>& attributes, int depth,
                     std::vector<std::string>& lines)
{
    // Each pass records one sibling, enters it, recurses into its first child if there is one, and
    // leaves, so the cursor is back on that sibling before moving on. An empty name takes the next
    // element whatever its name.
    do {
        std::string line = std::to_string(depth);
        line += ':';
        line += TextToUtf8(doc.GetTagName());
        for (const Text& a : attributes) {
            line += ' ';
            line += TextToUtf8(a);
            line += '=';
            line += TextToUtf8(doc.GetAttribute(a));
        }
        lines.push_back(line);
        // A fatal assertion in this void helper returns only from this call; the caller's loop
        // goes on.
        ASSERT_TRUE(doc.EnterElement());
        if (doc.FindElement(u""))
            WalkFromCurrent(doc, attributes, depth + 1, lines);
        ASSERT_TRUE(doc.LeaveElement());
    } while (doc.FindElement(u""));
}

std::vector<std::string> WalkOfText(const Text& text, const std::vector<Text>& attributes)
{
    XmlDocument doc;
    // Parsing the text from scratch gives the reference walk.
    EXPECT_TRUE(doc.SetText(text)) << TextToUtf8(text);
    std::vector<std::string> lines;
    if (doc.FindElement(u""))
        WalkFromCurrent(doc, attributes, 0, lines);
    return lines;
}

TEST(XmlBuild, WritesOneElementPerLineWithCrLf)
{
    XmlDocument doc;
    // The declaration is kept even though SetText fails, as the next expectation shows.
    EXPECT_FALSE(doc.SetText(kDeclaration));  // no root yet
    ASSERT_TRUE(doc.AddElement(u"profile"));
    // A new element is written self-closing on its own line, ending in CRLF, with no indentation.
    EXPECT_EQ(doc.GetText(), Text(kDeclaration) + u"<profile/>\r\n");
    ASSERT_TRUE(doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"a"));
    // Adding a child to an empty self-closing element turns it into a start and end tag pair.
    EXPECT_EQ(doc.GetText(), Text(kDeclaration) + u"<profile>\r\n<a/>\r\n</profile>\r\n");
    ASSERT_TRUE(doc.SetAttribute(u"id", u"1"));
    // The new element goes after the current one, here b after a.
    ASSERT_TRUE(doc.AddElement(u"b"));
    ASSERT_TRUE(doc.LeaveElement());
    // After LeaveElement the current element is profile again, so the attribute lands on it.
    ASSERT_TRUE(doc.SetAttribute(u"name", u"P"));
    EXPECT_EQ(doc.GetText(), Text(kDeclaration)
        + u"<profile name=\"P\">\r\n<a id=\"1\"/>\r\n<b/>\r\n</profile>\r\n");
}

TEST_F(XmlFileTest, SavedDocumentIsUtf8WithoutMark)
{
    XmlDocument doc;
    doc.SetText(kDeclaration);
    ASSERT_TRUE(doc.AddElement(u"profile") && doc.EnterElement() && doc.AddElement(u"a"));
    ASSERT_TRUE(doc.SetAttribute(u"name", u"配置"));
    ASSERT_TRUE(doc.SaveFile(TextPath("p.xml")));
    // The saved file is UTF-8 with no byte-order mark and starts with the declaration; the
    // attribute value is compared as UTF-8 bytes.
    EXPECT_EQ(ReadBytes("p.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<profile>\r\n"
                                  "<a name=\"\xE9\x85\x8D\xE7\xBD\xAE\"/>\r\n</profile>\r\n");
}

TEST(XmlBuild, InsertsBeforeTheNextTagAndKeepsTheIndexInStep)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r>\r\n  <a x=\"1\"/>\r\n  <c x=\"3\"><d/></c>\r\n  <e></e>\r\n</r>\r\n"));
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElement() && doc.FindElement(u"a"));
    // The new element is inserted right before the next tag "<c", after the two spaces that
    // indented c. So b takes that indent and c then starts its line unindented, as the expected
    // text shows.
    ASSERT_TRUE(doc.AddElement(u"b"));         // between a and c
    ASSERT_TRUE(doc.SetAttribute(u"x", u"2"));
    ASSERT_TRUE(doc.FindElement(u"c"));
    ASSERT_TRUE(doc.SetAttribute(u"x", u"three"));  // grows a tag that has children
    ASSERT_TRUE(doc.EnterElement() && doc.FindElement(u"d"));
    // Inserted just before "</c>", so d2 follows d on the same line and the end tag moves to the
    // next line.
    ASSERT_TRUE(doc.AddElement(u"d2"));
    ASSERT_TRUE(doc.LeaveElement() && doc.FindElement(u"e") && doc.EnterElement());
    ASSERT_TRUE(doc.AddElement(u"f"));         // into a parent with an end tag but no children
    ASSERT_TRUE(doc.LeaveElement() && doc.LeaveElement());
    ASSERT_TRUE(doc.SetAttribute(u"v", u"1"));

    EXPECT_EQ(doc.GetText(), u"<r v=\"1\">\r\n  <a x=\"1\"/>\r\n  <b x=\"2\"/>\r\n<c x=\"three\"><d/><d2/>\r\n</c>\r\n"
                             u"  <e><f/>\r\n</e>\r\n</r>\r\n");
    const std::vector<Text> attributes{u"x", u"v"};
    std::vector<std::string> edited;
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindElement(u""));
    WalkFromCurrent(doc, attributes, 0, edited);
    EXPECT_EQ(edited, WalkOfText(doc.GetText(), attributes));
    // r, a, b, c, d, d2, e and f: eight elements, so the cursor finds every added one.
    EXPECT_EQ(edited.size(), 8u);
}

struct ReplaceCase {
    const char* name;
    Text before;
    Text after;
};

class XmlReplaceAttribute : public testing::TestWithParam<ReplaceCase> {};

TEST_P(XmlReplaceAttribute, ReplacesTheValueInPlace)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(GetParam().before + u"<n/></r>"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.SetAttribute(u"k", u"new"));
    // Only the value of k changes, and the new value is always double-quoted. Other attributes
    // keep their own quoting, and in "appended" kk is a different name, so k is added at the end
    // of the tag.
    EXPECT_EQ(doc.GetText(), GetParam().after + u"<n/></r>");
    ASSERT_TRUE(doc.EnterElement());
    // Finding the child after the edit shows that positions behind the edited tag moved with it.
    EXPECT_TRUE(doc.FindElement(u"n"));
}

INSTANTIATE_TEST_SUITE_P(Cases, XmlReplaceAttribute, testing::Values(
    ReplaceCase{"double_quoted", u"<r a=\"1\" k=\"old\" z=\"2\">", u"<r a=\"1\" k=\"new\" z=\"2\">"},
    ReplaceCase{"single_quoted", u"<r k='old value'>", u"<r k=\"new\">"},
    ReplaceCase{"unquoted", u"<r k=old z=2>", u"<r k=\"new\" z=2>"},
    ReplaceCase{"spaced", u"<r k = \"o\">", u"<r k = \"new\">"},
    ReplaceCase{"without_value", u"<r k z=\"2\">", u"<r k=\"new\" z=\"2\">"},
    ReplaceCase{"appended", u"<r kk=\"1\">", u"<r kk=\"1\" k=\"new\">"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlBuild, RefusesWhatWouldCorruptTheText)
{
    XmlDocument doc;
    // A fresh document has no current element to take an attribute.
    EXPECT_FALSE(doc.SetAttribute(u"a", u"1"));  // no current element
    EXPECT_FALSE(doc.AddElement(u""));
    // Names containing a space or '>' are refused.
    EXPECT_FALSE(doc.AddElement(u"a b"));
    EXPECT_FALSE(doc.AddElement(u"a>"));
    ASSERT_TRUE(doc.AddElement(u"r"));
    // An attribute name that would add more attributes is refused, leaving the text as the single
    // empty root.
    EXPECT_FALSE(doc.SetAttribute(u"x=\"1\" y", u"1"));
    EXPECT_FALSE(doc.SetAttribute(u"", u"1"));
    EXPECT_EQ(doc.GetText(), u"<r/>\r\n");
}

TEST_F(XmlFileTest, EscapedValuesSurviveAFile)
{
    const Text value = u"<a & b> 'quoted' \"twice\" &amp; \u00e9\U0001F3B9";
    XmlDocument doc;
    doc.SetText(kDeclaration);
    ASSERT_TRUE(doc.AddElement(u"macro") && doc.SetAttribute(u"name", value));
    // All five special characters are escaped, and an existing "&amp;" is escaped again, so the
    // value reads back unchanged.
    EXPECT_NE(doc.GetText().find(u"&lt;a &amp; b&gt; &apos;quoted&apos; &quot;twice&quot; &amp;amp;"), Text::npos);
    ASSERT_TRUE(doc.SaveFile(TextPath("m.xml")));

    XmlDocument read;
    ASSERT_TRUE(read.LoadFile(TextPath("m.xml")));
    ASSERT_TRUE(read.FindElement(u"macro"));
    // The value includes a character outside the 16-bit range, carried as a surrogate pair in
    // char16_t text.
    EXPECT_EQ(read.GetAttribute(u"name"), value);
}

} // namespace

namespace {

// Start tags that parse but are written unusually: editing them must leave
// a document that still parses, with the edit where it belongs.
class XmlOddStartTag : public testing::TestWithParam<const char16_t*> {};

TEST_P(XmlOddStartTag, StaysWellFormedWhenEdited)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(GetParam()));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.SetAttribute(u"v", u"new"));
    ASSERT_TRUE(doc.EnterElement() && doc.AddElement(u"n"));

    XmlDocument again;
    // Reparsing the edited text is the check: the value must be on r and the new child inside it.
    ASSERT_TRUE(again.SetText(doc.GetText())) << TextToUtf8(doc.GetText());
    ASSERT_TRUE(again.FindElement(u"r"));
    EXPECT_EQ(again.GetAttribute(u"v"), u"new");
    ASSERT_TRUE(again.EnterElement());
    EXPECT_TRUE(again.FindElement(u"n"));
}

// Each tag parses but is written oddly: a doubled or spaced closing slash, one quote kind inside
// the other, a quote right after a value, an unquoted value containing quotes, "v=" directly
// before the slash, and a valueless attribute on a tag with an end tag.
INSTANTIATE_TEST_SUITE_P(Cases, XmlOddStartTag, testing::Values(
    u"<r//>",
    u"<r / />",
    u"<r a=\"x' v='y\"/>",
    u"<r a=\"1\"\"v\" v/>",
    u"<r v=a\"b c\"/>",
    u"<r v=/>",
    u"<r v></r>"));

} // namespace
