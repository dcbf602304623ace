#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

namespace {

Text Nested(size_t count)
{
    Text text;
    for (size_t i = 0; i < count; ++i)
        text += u"<a>";
    for (size_t i = 0; i < count; ++i)
        text += u"</a>";
    return text;
}

// The element records hold 22-bit start tags, 10-bit end tags and a 16-bit
// depth: a document beyond them must be refused, not stored truncated.
TEST(XmlLimits, DocumentsBeyondTheRecordLayoutAreIllFormed)
{
    XmlDocument doc;
    const Text name1020(1020, u'n');
    EXPECT_TRUE(doc.SetText(u"<" + name1020 + u"></" + name1020 + u">"));  // end tag of 1,023
    const Text name1021(1021, u'n');
    EXPECT_FALSE(doc.SetText(u"<" + name1021 + u"></" + name1021 + u">"));
    EXPECT_NE(doc.GetLoadReport().find(u"type=\"end_tag\""), Text::npos);

    EXPECT_TRUE(doc.SetText(Nested(0x10000)));  // depths 0 to 65,535
    EXPECT_FALSE(doc.SetText(Nested(0x10001)));
    EXPECT_NE(doc.GetLoadReport().find(u"type=\"depth\""), Text::npos);

    const Text value((1u << 22) - 9, u'v');  // with <a b=""/> one more than fits
    EXPECT_TRUE(doc.SetText(u"<a b=\"" + value.substr(1) + u"\"/>"));
    EXPECT_FALSE(doc.SetText(u"<a b=\"" + value + u"\"/>"));
    EXPECT_NE(doc.GetLoadReport().find(u"type=\"start_tag\""), Text::npos);
}

TEST(XmlLimits, EditsBeyondTheRecordLayoutAreRefused)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<r><a/></r>"));
    ASSERT_TRUE(doc.FindElement(u"r") && doc.EnterElement() && doc.FindElement(u"a"));
    const Text before = doc.GetText();
    EXPECT_FALSE(doc.SetAttribute(u"b", Text(1u << 22, u'v')));
    EXPECT_EQ(doc.GetText(), before);
    EXPECT_FALSE(doc.AddElement(Text(1u << 22, u'n')));
    EXPECT_EQ(doc.GetText(), before);

    // An empty parent whose end tag would not fit is not split.
    const Text name(1100, u'p');
    ASSERT_TRUE(doc.SetText(u"<" + name + u"/>"));
    ASSERT_TRUE(doc.FindElement(u"") && doc.EnterElement());
    EXPECT_FALSE(doc.AddElement(u"a"));
}

} // namespace
