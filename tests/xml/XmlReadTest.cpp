/*
 * Tests the XmlDocument cursor and parser. FindElement searches forward among the siblings of the
 * current level, EnterElement makes the current element's children the level, and LeaveElement
 * makes the parent current again. Ill-formed text must make SetText fail and leave a named record
 * in the load report, while the part already parsed stays usable. Attribute values must resolve
 * character and entity references and keep anything they cannot resolve.
 */
#include "XmlTestFiles.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

// The cursor starts before the root, so the first FindElement searches the top level.
TEST(XmlRead, WalksNestedListsWithTheCursor)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<?xml version=\"1.0\"?>\r\n"
                            u"<profile name=\"Game\">\r\n"
                            u"  <key code=\"4\" type='2'/>\r\n"
                            u"  <macro id=7>\r\n"
                            u"    <step delay_time=\"30\"/><step delay_time=\"40\"/>\r\n"
                            u"  </macro>\r\n"
                            u"  <key code=\"5\"/>\r\n"
                            u"</profile>\r\n"));
    EXPECT_EQ(doc.GetAttribute(u"name"), u"");  // no current element yet
    ASSERT_TRUE(doc.FindElement(u"profile"));
    EXPECT_EQ(doc.GetAttribute(u"name"), u"Game");
    // After entering, the search level is profile's children and starts before the first of them.
    ASSERT_TRUE(doc.EnterElement());

    ASSERT_TRUE(doc.FindElement(u"key"));
    EXPECT_EQ(doc.GetAttribute(u"code"), u"4");
    EXPECT_EQ(doc.GetAttribute(u"type"), u"2");
    EXPECT_EQ(doc.GetAttribute(u"missing"), u"");

    // The search continues forward from the current key, so it reaches macro.
    ASSERT_TRUE(doc.FindElement(u"macro"));
    EXPECT_EQ(doc.GetAttribute(u"id"), u"7");
    ASSERT_TRUE(doc.EnterElement());
    std::vector<Text> delays;
    // The loop ends when no step remains after the last one; values arrive in document order.
    while (doc.FindElement(u"step"))
        delays.push_back(doc.GetAttribute(u"delay_time"));
    EXPECT_EQ(delays, (std::vector<Text>{u"30", u"40"}));
    // Leaving makes macro current again, so the next search continues among its siblings.
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), u"macro");

    ASSERT_TRUE(doc.FindElement(u"key"));
    EXPECT_EQ(doc.GetAttribute(u"code"), u"5");
    ASSERT_TRUE(doc.LeaveElement());
    EXPECT_EQ(doc.GetTagName(), u"profile");
    // Leaving from profile's own level fails, because no element encloses it.
    EXPECT_FALSE(doc.LeaveElement());
}

TEST(XmlRead, NamesMatchExactlyAndCaseSensitively)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r><items n=\"1\"/><it n=\"2\"/><Item n=\"3\"/><item n=\"4\"/></r>"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    ASSERT_TRUE(doc.EnterElement());
    // Only a whole, case-sensitive match counts, so items, it and Item are passed over.
    ASSERT_TRUE(doc.FindElement(u"item"));
    EXPECT_EQ(doc.GetAttribute(u"n"), u"4");
    // The search resumes after the found item, so a second search for item fails.
    EXPECT_FALSE(doc.FindElement(u"item"));
    EXPECT_FALSE(doc.FindElement(u"R"));

    ASSERT_TRUE(doc.SetText(u"<r><it N=\"big\" n=\"small\"/></r>"));
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElement() && doc.FindElement(u""));
    // Attribute names are case-sensitive: N and n are distinct attributes.
    EXPECT_EQ(doc.GetAttribute(u"n"), u"small");
}

TEST(XmlRead, FailedSearchLeavesTheCursorOnTheLastSibling)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r><a n=\"1\"/><a n=\"2\"><b/></a></r>"));
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElement());
    ASSERT_TRUE(doc.FindElement(u"a") && doc.FindElement(u"a"));
    // A failed search does not move the cursor, so n stays "2" and entering still reaches b.
    EXPECT_FALSE(doc.FindElement(u"a"));
    EXPECT_FALSE(doc.FindElement(u""));
    EXPECT_EQ(doc.GetAttribute(u"n"), u"2");
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_TRUE(doc.FindElement(u"b"));
}

// Markup inside comments, CDATA, processing instructions and the DOCTYPE subset must not be taken
// as elements. This includes "]>" inside a quoted default.
TEST(XmlRead, SkipsCommentsCdataInstructionsAndDocumentType)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<?xml version=\"1.0\"?>\n"
                            u"<!DOCTYPE r [<!ELEMENT r ANY><!-- <x> --><!ATTLIST r a CDATA \"]>\">]>\n"
                            u"<!-- <x/> --><r a=\"1>2\"><![CDATA[<x/>]]><?pi <x/>?>text<y/></r><!-- end -->"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    // A '>' inside a quoted value does not end the tag.
    EXPECT_EQ(doc.GetAttribute(u"a"), u"1>2");
    ASSERT_TRUE(doc.EnterElement());
    EXPECT_TRUE(doc.FindElement(u""));
    EXPECT_EQ(doc.GetTagName(), u"y");
}

// record is a substring that the load report must contain for this text.
struct IllFormedCase {
    const char* name;
    Text text;
    const char16_t* record;
};

class XmlIllFormed : public testing::TestWithParam<IllFormedCase> {};

TEST_P(XmlIllFormed, IsRejectedWithItsReportWord)
{
    XmlDocument doc;
    EXPECT_FALSE(doc.SetText(GetParam().text));
    EXPECT_NE(doc.GetLoadReport().find(GetParam().record), Text::npos) << TextToUtf8(doc.GetLoadReport());
}

// Records name the offending tag, and a cut construct is reported by its type.
INSTANTIATE_TEST_SUITE_P(Cases, XmlIllFormed, testing::Values(
    IllFormedCase{"closed_with_open_child", u"<a><b></a>", u"<unended_start_tag tagname=\"b\""},
    IllFormedCase{"lone_end_tag", u"<a></b></a>", u"<lone_end_tag tagname=\"b\""},
    IllFormedCase{"two_roots", u"<a/>\r\n<b/>", u"<root_has_sibling/>"},
    IllFormedCase{"declaration_alone", u"<?xml version=\"1.0\"?>\r\n", u"<no_root_element/>"},
    IllFormedCase{"empty", u"", u"<no_root_element/>"},
    IllFormedCase{"open_at_end", u"<a><b/>", u"<unended_start_tag tagname=\"a\""},
    IllFormedCase{"bad_tag_start", u"<a>< b/></a>", u"<first_tag_syntax"},
    IllFormedCase{"bad_exclamation", u"<a><!x></a>", u"<exclamation_tag_syntax"},
    IllFormedCase{"bad_comment", u"<a><!-x--></a>", u"<comment_tag_syntax"},
    IllFormedCase{"bad_cdata", u"<a><![x[]]></a>", u"<cdata_section_syntax"},
    IllFormedCase{"bad_doctype_decl", u"<!DOCTYPE a [<!X>]><a/>", u"<doctype_tag_syntax"},
    IllFormedCase{"cut_start_tag", u"<a><b x=\"1\"", u"type=\"start_tag\""},
    IllFormedCase{"cut_quote", u"<a><b x=\"1/></a>", u"type=\"start_tag\""},
    IllFormedCase{"cut_end_tag", u"<a></a", u"type=\"end_tag\""},
    IllFormedCase{"cut_comment", u"<a><!-- x</a>", u"type=\"comment\""},
    IllFormedCase{"cut_cdata", u"<a><![CDATA[x</a>", u"type=\"cdata_section\""},
    IllFormedCase{"cut_instruction", u"<a><?pi</a>", u"type=\"processing_instruction\""},
    IllFormedCase{"cut_doctype", u"<!DOCTYPE a [<!ELEMENT a ANY>", u"type=\"document_type\""},
    IllFormedCase{"cut_tag", u"<a></a><", u"type=\"tag\""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(XmlRead, ElementsLeftOpenStayWalkable)
{
    // An ill-formed text keeps what was parsed; the cursor must stay within it.
    XmlDocument doc;
    // Here a is closed while b and c are still open, and d follows the root.
    EXPECT_FALSE(doc.SetText(u"<a><b><c x=\"1\"></a><d/>"));
    ASSERT_TRUE(doc.FindElement(u"a") && doc.EnterElement() && doc.FindElement(u"b"));
    ASSERT_TRUE(doc.EnterElement() && doc.FindElement(u"c"));
    EXPECT_EQ(doc.GetAttribute(u"x"), u"1");
    // Edits on elements from an ill-formed text still succeed.
    EXPECT_TRUE(doc.AddElement(u"e"));
    EXPECT_TRUE(doc.SetAttribute(u"y", u"2"));
}

struct UnescapeCase {
    const char* name;
    Text stored;
    Text value;
};

class XmlUnescape : public testing::TestWithParam<UnescapeCase> {};

TEST_P(XmlUnescape, ResolvesReferencesAndKeepsTheRest)
{
    XmlDocument doc;
    // The stored text goes between double quotes, so cases spell '"' as &quot;.
    ASSERT_TRUE(doc.SetText(u"<r v=\"" + GetParam().stored + u"\"/>"));
    ASSERT_TRUE(doc.FindElement(u"r"));
    EXPECT_EQ(doc.GetAttribute(u"v"), GetParam().value);
}

// Decimal and hex forms work with either x case and leading zeros, and astral code points become
// surrogate pairs. Some HTML names also match in other cases. Unknown or malformed references,
// references to invalid code points and a trailing '&' stay exactly as written.
INSTANTIATE_TEST_SUITE_P(Cases, XmlUnescape, testing::Values(
    UnescapeCase{"predefined", u"&lt;&amp;&gt;&apos;&quot;", u"<&>'\""},
    UnescapeCase{"numeric", u"&#65;&#x42;&#X43;&#0068;", u"ABCD"},
    UnescapeCase{"astral", u"&#x1F3B9;&#127929;", u"\U0001F3B9\U0001F3B9"},
    UnescapeCase{"html_named", u"&eacute;&Eacute;&euro;&nbsp;&thetasym;", u"\u00e9\u00c9\u20ac\u00a0\u03d1"},
    UnescapeCase{"html_folded", u"&NBSP;&Amp;", u"\u00a0&"},
    UnescapeCase{"unknown_kept", u"&bogus; & &amp &#; &#x; &#12a; &verylongname;",
                 u"&bogus; & &amp &#; &#x; &#12a; &verylongname;"},
    UnescapeCase{"invalid_characters_kept", u"&#0;&#xD800;&#x110000;&#99999999999;",
                 u"&#0;&#xD800;&#x110000;&#99999999999;"},
    UnescapeCase{"trailing_ampersand", u"a&", u"a&"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
