/*
 * Writes raw bytes into the test's folder, loads them with XmlDocument, and checks the decoded
 * attribute value, the detected encoding flags and the bytes that a save writes back. The
 * XmlEncoding fixture adds LoadValue, which stores the load report and flags in its fields for the
 * test to inspect afterwards. Parameterized tables cover byte-order marks and charset choice.
 * Other tests cover save conversion, failing paths, non-regular files and truncation on rewrite.
 */
#include "XmlTestFiles.h"
#include "xml/XmlDocument.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace {

// Emits two bytes per UTF-16 unit in the chosen order; for example, 0x914D gives 91 4D big-endian
// and 4D 91 little-endian. A surrogate pair is written as two units.
std::string Utf16(const Text& text, bool bigEndian)
{
    std::string out;
    for (char16_t c : text) {
        const char hi = static_cast<char>(c >> 8), lo = static_cast<char>(c & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// Emits four bytes per code point, least significant first; for example, U+1F3B9 gives B9 F3 01
// 00.
std::string Utf32Le(const std::u32string& text)
{
    std::string out;
    for (char32_t c : text) {
        for (int k = 0; k < 4; ++k)
            out.push_back(static_cast<char>((c >> (8 * k)) & 0xFF));
    }
    return out;
}

// Restores the program-wide ANSI code page after a test changes it.
class XmlEncoding : public XmlFileTest {
protected:
    // The code page is reset before the base TearDown, so the next test starts at 1252 whatever
    // this one set.
    void TearDown() override
    {
        XmlDocument::SetAnsiCodePage(1252);
        XmlFileTest::TearDown();
    }

    // Writes the bytes to f.xml and loads that file. It stores the report and flags, moves the
    // cursor to element k and returns its attribute v.
    Text LoadValue(const std::string& bytes, bool expectRead = true)
    {
        WriteBytes("f.xml", bytes);
        XmlDocument doc;
        // On a mismatch the load report is printed, showing why the load gave that result.
        EXPECT_EQ(doc.LoadFile(TextPath("f.xml")), expectRead) << TextToUtf8(doc.GetLoadReport());
        report_ = doc.GetLoadReport();
        flags_ = doc.GetDocFlags();
        // The element k is the root, or a child of the root (html).
        if (doc.FindElement(u"") && doc.GetTagName() != u"k" && doc.EnterElement())
            doc.FindElement(u"k");
        return doc.GetAttribute(u"v");
    }

    // Report and flags of the last LoadValue call, read by the tests after it returns.
    Text report_;
    uint32_t flags_ = 0;
};

// One file image: its name for the test name, the bytes to write, and the flags that GetDocFlags
// must return for them.
struct MarkCase {
    const char* name;
    std::string bytes;
    uint32_t flags;
};

// The value needs two UTF-8 bytes for U+00E9, three for U+914D and four for U+1F3B9, which is also
// a surrogate pair in UTF-16. Each encoding is therefore tested on every width.
const Text kSample = u"<k v=\"\u00e9\u914d\U0001F3B9\"/>\r\n";

class XmlMarks : public XmlEncoding, public testing::WithParamInterface<MarkCase> {};

TEST_P(XmlMarks, LoadToTheSameTextAndKeepTheirMarkOnSave)
{
    EXPECT_EQ(LoadValue(GetParam().bytes), u"\u00e9\u914d\U0001F3B9");
    EXPECT_EQ(flags_, GetParam().flags);

    XmlDocument doc;
    ASSERT_TRUE(doc.LoadFile(TextPath("f.xml")));
    EXPECT_EQ(doc.GetText(), kSample);
    // The save is compared only for marked cases and unmarked UTF-8 (first byte '<'). UTF-32 has
    // flags 0 and starts with 0xFF, so its save is not compared.
    if (GetParam().flags != 0 || GetParam().bytes[0] == '<') {
        ASSERT_TRUE(doc.SaveFile(TextPath("again.xml")));
        EXPECT_EQ(ReadBytes("again.xml"), GetParam().bytes);
    }
}

// The UTF-32 mark is built with an explicit length of 4, because its zero bytes would otherwise
// end the literal after two bytes.
INSTANTIATE_TEST_SUITE_P(Cases, XmlMarks, testing::Values(
    MarkCase{"utf8_with_mark", "\xEF\xBB\xBF" + TextToUtf8(kSample), kXmlUtf8Bom},
    MarkCase{"utf8_without_mark", TextToUtf8(kSample), 0},
    MarkCase{"utf16le", "\xFF\xFE" + Utf16(kSample, false), kXmlUtf16Le},
    MarkCase{"utf16be", "\xFE\xFF" + Utf16(kSample, true), kXmlUtf16Be},
    MarkCase{"utf32le", std::string("\xFF\xFE\0\0", 4) + Utf32Le(U"<k v=\"\u00e9\u914d\U0001F3B9\"/>\r\n"), 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct CharsetCase {
    const char* name;
    std::string bytes;
    uint32_t ansiCodePage;
    Text value;
};

class XmlCharset : public XmlEncoding, public testing::WithParamInterface<CharsetCase> {};

TEST_P(XmlCharset, DecodesDeclaredOrAnsiCodePage)
{
    // Set before loading, so text that declares no charset and is not UTF-8 is decoded with this
    // code page.
    XmlDocument::SetAnsiCodePage(GetParam().ansiCodePage);
    EXPECT_EQ(LoadValue(GetParam().bytes), GetParam().value) << TextToUtf8(report_);
}

// Bytes that form valid UTF-8 win over code page 1252. An unknown declared name falls back to the
// code page. Declared names and aliases match in any case. A meta charset is honoured. Zero bytes
// reveal unmarked UTF-16. A bad sequence becomes U+FFFD while the bytes after it survive.
INSTANTIATE_TEST_SUITE_P(Cases, XmlCharset, testing::Values(
    CharsetCase{"undeclared_not_utf8_western", "<k v=\"caf\xE9\"/>", 1252, u"caf\u00e9"},
    CharsetCase{"undeclared_not_utf8_chinese", "<k v=\"\xC5\xE4\xD6\xC3\"/>", 936, u"\u914d\u7f6e"},
    CharsetCase{"undeclared_utf8_detected", " <k v=\"\xE9\x85\x8D\"/>", 1252, u"\u914d"},
    CharsetCase{"unknown_charset", "<?xml version=\"1.0\" encoding=\"x-no-such-set\"?><k v=\"\xE9\"/>", 1252, u"\u00e9"},
    CharsetCase{"alias_any_case", "<?xml version='1.0' encoding='LATIN2'?><k v=\"\xB1\"/>", 1252, u"\u0105"},
    CharsetCase{"shift_jis", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><k v=\"\x83\x4C\"/>", 1252, u"\u30ad"},
    CharsetCase{"html_meta", "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html; charset=windows-1251\"/>"
                             "</head><k v=\"\xC4\"/></html>", 1252, u"\u0414"},
    CharsetCase{"utf16_without_mark", std::string("<\0k\0 \0v\0=\0\"\0A\0\"\0/\0>\0", 20), 1252, u"A"},
    CharsetCase{"invalid_in_code_page", "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><k v=\"\x85\x40z\"/>", 1252,
                u"\uFFFD@z"}),
    [](const auto& info) { return std::string(info.param.name); });

// The interface language sets the program-wide code page, so TearDown's reset is needed here too.
TEST_F(XmlEncoding, InterfaceLanguageChoosesTheAnsiCodePage)
{
    XmlDocument::SetInterfaceLanguage(2052);
    EXPECT_EQ(XmlDocument::GetAnsiCodePage(), 936u);
    XmlDocument::SetInterfaceLanguage(1033);
    EXPECT_EQ(XmlDocument::GetAnsiCodePage(), 1252u);
}

TEST_F(XmlEncoding, SavesInTheDeclaredCodePageAndReportsLoss)
{
    XmlDocument doc;
    doc.SetText(u"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n");
    ASSERT_TRUE(doc.AddElement(u"k") && doc.SetAttribute(u"v", u"\u00e9\u914d"));
    ASSERT_TRUE(doc.SaveFile(TextPath("l.xml")));
    // U+00E9 fits ISO-8859-1 as byte E9. U+914D does not, so it is written as '?'.
    EXPECT_EQ(ReadBytes("l.xml"), "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n<k v=\"\xE9?\"/>\r\n");
    // The save's conversion loss is reported through GetLoadReport, not through a failed SaveFile.
    EXPECT_NE(doc.GetLoadReport().find(u"<conversion_loss/>"), Text::npos);
}

TEST_F(XmlEncoding, MissingOrUnwritableFileFails)
{
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<k/>"));
    EXPECT_FALSE(doc.LoadFile(TextPath("absent.xml")));
    // A failed load discards the earlier <k/>, so no element can be found afterwards.
    EXPECT_EQ(doc.GetText(), u"");
    EXPECT_FALSE(doc.FindElement(u"k"));
    EXPECT_NE(doc.GetLoadReport().find(u"<file_error msg=\""), Text::npos);
    EXPECT_FALSE(doc.SaveFile(TextPath("no/such/folder.xml")));
    EXPECT_FALSE(doc.LoadFile(Utf8ToText(Path("").string())));  // a folder is no document
}

// A FIFO, a device or a folder typed as a document path is refused before any
// byte is read or written: opening a FIFO would wait for a writer, and
// /dev/zero would be read until memory runs out.
TEST_F(XmlEncoding, OnlyRegularFilesAreReadOrWritten)
{
    // The FIFO lives in the test folder, so TearDown removes it.
    ASSERT_EQ(mkfifo(Path("pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::string path;
    };
    const Case cases[] = {
        {"fifo", Path("pipe").string()},
        {"endless device", "/dev/zero"},
        {"sink device", "/dev/null"},
        {"folder", Path("").string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        XmlDocument doc;
        EXPECT_FALSE(doc.LoadFile(Utf8ToText(c.path)));
        EXPECT_NE(doc.GetLoadReport().find(u"<file_error msg=\""), Text::npos);
        // The failed load emptied the document, so text is set again to give the save something to
        // write.
        ASSERT_TRUE(doc.SetText(u"<k/>"));
        EXPECT_FALSE(doc.SaveFile(Utf8ToText(c.path)));
    }
    // The FIFO is still a FIFO after the refused save, so the save did not replace it with a
    // regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(Path("pipe")));
}

TEST_F(XmlEncoding, RewritingAFileLeavesNoneOfTheOldBytes)
{
    WriteBytes("r.xml", std::string(4096, 'x'));
    XmlDocument doc;
    ASSERT_TRUE(doc.SetText(u"<k/>"));
    ASSERT_TRUE(doc.SaveFile(TextPath("r.xml")));
    // An exact match shows that the file was truncated, and that nothing was added to text that
    // has no declaration.
    EXPECT_EQ(ReadBytes("r.xml"), "<k/>");
}

} // namespace
