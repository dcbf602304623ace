/*
 * Tests the INI reading and the text catalogue built on it. DecodeIniFile turns raw file bytes
 * into Text, and FindIniValue and IniSection::Read answer lookups, checked against a table of edge
 * cases. TextCatalogue reads one language file whenever the shared atomic language changes and
 * serves every lookup from that copy. The shipped language files are checked against each other
 * and against the ids the program shows. The default profile and macro names are checked to follow
 * the language. Helpers build UTF-16 bytes with a byte order mark and write them under a temporary
 * folder that serves as the catalogue's base folder.
 */
#include "store/DisplayName.h"
#include "definitions/IniFile.h"
#include "pagekit/TextCatalogue.h"
#include "base/Numbers.h"
#include "definitions/LayoutDefinition.h"
#include "platform/Folders.h"

#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <set>

namespace {

// Writes the little-endian byte order mark, then each UTF-16 code unit low byte first, so u'A'
// (0x0041) becomes the bytes 41 00.
std::string Utf16Le(const Text& text)
{
    std::string bytes = "\xFF\xFE";
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c & 0xFF));
        bytes.push_back(static_cast<char>(c >> 8));
    }
    return bytes;
}

// Same as Utf16Le but with the big-endian mark and the high byte first, so u'A' becomes 00 41.
std::string Utf16Be(const Text& text)
{
    std::string bytes = "\xFE\xFF";
    for (const char16_t c : text) {
        bytes.push_back(static_cast<char>(c >> 8));
        bytes.push_back(static_cast<char>(c & 0xFF));
    }
    return bytes;
}

// Creates the parent folders first, so a language file can be written before its language/ folder
// exists. The bytes are written as given, in binary mode.
void WriteFile(const std::string& path, const std::string& bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

TEST(IniFile, ReadsEveryEncodingTheLanguageFilesMayHave)
{
    const Text content = u"[KB.DIALOG]\r\n11=退出\r\n";
    const std::string utf8 = TextToUtf8(content);
    // The four forms are UTF-16 LE with a byte order mark, UTF-16 BE with one, UTF-8 with its byte
    // order mark, and bare UTF-8. Each must decode to the same value.
    for (const std::string& bytes : {Utf16Le(content), Utf16Be(content), "\xEF\xBB\xBF" + utf8, utf8}) {
        EXPECT_EQ(FindIniValue(DecodeIniFile(bytes), u"KB.DIALOG", u"11"), Text(u"退出"));
    }
}

// A value of nullopt means the key must not be found at all. An empty Text means the key is found
// with an empty value, and the two must stay distinct.
struct IniCase {
    const char* what;
    const char16_t* content;
    const char16_t* section;
    const char16_t* key;
    std::optional<Text> value;
};

class IniLookup : public testing::TestWithParam<IniCase> {};

TEST_P(IniLookup, FindsValuesAsTheWindowsReaderDoes)
{
    const IniCase& c = GetParam();
    EXPECT_EQ(FindIniValue(c.content, c.section, c.key), c.value) << c.what;
    // The section read once for many lookups gives the same.
    EXPECT_EQ(IniSection::Read(c.content, c.section).Find(c.key), c.value) << c.what;
}

// Names are built from the index (case0 to case14) because each case's description has spaces and
// punctuation that gtest does not allow in parameter names.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniLookup,
    testing::Values(
        IniCase{"LF line ends", u"[S]\n1=a\n2=b", u"S", u"2", Text(u"b")},
        IniCase{"CR LF line ends", u"[S]\r\n1=a\r\n2=b\r\n", u"S", u"1", Text(u"a")},
        IniCase{"blanks around names and value", u"[ S ]\n \t3 =  x y \t\n", u"S", u"3", Text(u"x y")},
        IniCase{"names ignore case", u"[kb.dialog]\nKey=v", u"KB.DIALOG", u"KEY", Text(u"v")},
        IniCase{"first duplicate key wins", u"[S]\n5=first\n5=second", u"S", u"5", Text(u"first")},
        IniCase{"first duplicate section wins", u"[S]\n1=a\n[S]\n2=b", u"S", u"2", std::nullopt},
        IniCase{"comment lines are skipped", u"[S]\n;6=no\n6=yes", u"S", u"6", Text(u"yes")},
        IniCase{"quotes around the value go", u"[S]\n7=\"quoted\"", u"S", u"7", Text(u"quoted")},
        IniCase{"a single quote stays", u"[S]\n7=\"half", u"S", u"7", Text(u"\"half")},
        IniCase{"'=' inside the value stays", u"[S]\n8=a=b", u"S", u"8", Text(u"a=b")},
        IniCase{"key of another section", u"[A]\n9=x\n[B]\n1=y", u"B", u"9", std::nullopt},
        IniCase{"key before any section", u"9=x\n[S]", u"S", u"9", std::nullopt},
        IniCase{"missing section", u"[A]\n1=x", u"B", u"1", std::nullopt},
        IniCase{"empty value is a value", u"[S]\n4=\n", u"S", u"4", Text()},
        IniCase{"key is not a prefix match", u"[S]\n12=x", u"S", u"1", std::nullopt}),
    [](const testing::TestParamInfo<IniCase>& info) { return "case" + std::to_string(info.index); });

// The atomic language is shared with the catalogue, so assigning to it switches which file the
// catalogue reads. WriteLanguage puts files at language/<id>.lan under the folder given to the
// catalogue.
class Catalogue : public testing::Test {
protected:
    TempFolder folder;
    std::atomic<int32_t> language{1033};
    // This is declared after folder and language because members are initialised in declaration
    // order and the catalogue needs both.
    TextCatalogue texts{Utf8ToText(folder.Path().string() + "/"), language};

    void WriteLanguage(int id, const Text& content)
    {
        WriteFile(folder / ("language/" + std::to_string(id) + ".lan"), Utf16Le(content));
    }
};

// Text 12 exists only in the Chinese file and text 13 only outside the dialog section, so both
// come back empty rather than being taken from elsewhere. Language 1041 has no file, so even 11 is
// empty.
TEST_F(Catalogue, MissingTextsAreEmptyWithoutFallbackToTheOtherLanguage)
{
    WriteLanguage(1033, u"[KB.DIALOG]\r\n11=Exit\r\n");
    WriteLanguage(2052, u"[KB.DIALOG]\r\n11=退出\r\n12=仅中文\r\n[OTHER]\r\n13=x\r\n");
    EXPECT_EQ(texts.LoadText(11), u"Exit");
    EXPECT_EQ(texts.LoadText(12), u"");
    EXPECT_EQ(texts.LoadText(13), u"");
    language = 2052;
    EXPECT_EQ(texts.LoadText(11), u"退出");
    EXPECT_EQ(texts.LoadText(13), u"");
    language = 1041;
    EXPECT_EQ(texts.LoadText(11), u"");
}

// After the first load, rewriting or deleting the English file changes nothing. Only switching to
// 2052 and back to 1033 picks up the rewritten "Quit".
TEST_F(Catalogue, ReadsTheFileOnceWhenTheLanguageIsChosen)
{
    WriteLanguage(1033, u"[KB.DIALOG]\r\n11=Exit\r\n");
    WriteLanguage(2052, u"[KB.DIALOG]\r\n11=退出\r\n");
    EXPECT_EQ(texts.LoadText(11), u"Exit");
    // Lookups use the copy read when the language was chosen.
    WriteLanguage(1033, u"[KB.DIALOG]\r\n11=Quit\r\n");
    EXPECT_EQ(texts.LoadText(11), u"Exit");
    std::filesystem::remove(folder / "language/1033.lan");
    EXPECT_EQ(texts.LoadText(11), u"Exit");
    // Choosing a language reads its file anew.
    language = 2052;
    EXPECT_EQ(texts.LoadText(11), u"退出");
    WriteLanguage(1033, u"[KB.DIALOG]\r\n11=Quit\r\n");
    language = 1033;
    EXPECT_EQ(texts.LoadText(11), u"Quit");
}

// Something other than a regular file at a language file's place reads as a
// missing file, at once: a FIFO would block a plain read forever.
TEST_F(Catalogue, FifoOrFolderAsLanguageFileGivesEmptyTexts)
{
    // The FIFO at 1033 and the folder named 2052.lan must both yield empty texts without blocking.
    // HasLanguage and ReadProfileString must treat them the same way.
    std::filesystem::create_directories(folder / "language");
    ASSERT_EQ(::mkfifo((folder / "language/1033.lan").c_str(), 0600), 0);
    std::filesystem::create_directories(folder / "language/2052.lan");
    EXPECT_EQ(texts.LoadText(11), u"");
    EXPECT_FALSE(TextCatalogue::HasLanguage(Utf8ToText(folder.Path().string() + "/"), 1033));
    language = 2052;
    EXPECT_EQ(texts.LoadText(11), u"");
    EXPECT_EQ(ReadProfileString(folder / "language/1033.lan", u"KB.DIALOG", u"11", 260), u"");
}

// Text 2 (259 + 3 units) is cut to 259. In text 3 the surrogate pair occupies units 259 and 260,
// so a cut at 259 would leave a lone high surrogate. The whole pair is dropped instead, leaving
// 258 'b's, and the 'c' after it is cut too.
TEST_F(Catalogue, CutsLongTextsTo259CharactersWithoutSplittingAPair)
{
    const Text exact(259, u'a');
    const Text pairAtTheCut = Text(258, u'b') + u"\U0001F600" + u"c";
    WriteLanguage(1033, u"[KB.DIALOG]\r\n1=" + exact + u"\r\n2=" + exact + u"xyz\r\n3=" + pairAtTheCut + u"\r\n");
    EXPECT_EQ(texts.LoadText(1), exact);
    EXPECT_EQ(texts.LoadText(2), exact);
    EXPECT_EQ(texts.LoadText(3), Text(258, u'b'));
}

// The shipped files, as the build puts them into the module folder.
std::set<Text> IdsOf(int language)
{
    std::ifstream file(TextToUtf8(GetModuleFolder()) + "language/" + std::to_string(language) + ".lan",
                       std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(file), {}};
    // The shipped files must be UTF-16 LE with a byte order mark.
    EXPECT_TRUE(bytes.starts_with("\xFF\xFE")) << language;
    const Text content = DecodeIniFile(bytes);
    std::set<Text> ids;
    // This splits the text on CR LF, and start = end + 2 steps past the pair. On a last line
    // without CR LF, end becomes size, so start passes size and the loop ends. Section headers
    // have no '=' and are skipped, and ids from all sections go into one set.
    size_t start = 0;
    while (start < content.size()) {
        size_t end = content.find(u"\r\n", start);
        if (end == Text::npos)
            end = content.size();
        const Text line = content.substr(start, end - start);
        if (const size_t equals = line.find(u'='); equals != Text::npos && !line.starts_with(u";"))
            ids.insert(line.substr(0, equals));
        start = end + 2;
    }
    return ids;
}

// Only the sets of keys are compared, not their values.
TEST(ShippedLanguages, BothHoldTheSameTexts)
{
    const std::set<Text> english = IdsOf(1033);
    EXPECT_FALSE(english.empty());
    EXPECT_EQ(english, IdsOf(2052));
}

TEST(ShippedLanguages, HoldEveryTextTheProgramShows)
{
    // The ids are listed one by one here; the range calls below add inclusive runs, so range(100,
    // 104) adds five ids.
    std::vector<int> shown = {2,   3,   5,   10,  11,  20,  22,  23,  25,  26,  27,  28,  29,  30,  31,  32,
                              33,  37,  50,  51,  52,  53,  55,  56,  60,  61,  62,  63,  65,  82,  83,  86,  87,  88,
                              150, 151, 152, 153, 156, 157, 165, 166, 167, 168, 170, 171, 172, 175, 176, 177,
                              201, 202, 204, 220, 252, 290, 291, 293, 295, 316, 317, 318, 319, 320, 321, 322,
                              323, 325, 326, 327, 329, 330, 331, 335, 336, 337, 369, 370, 540, 541, 621};
    const auto range = [&](int first, int last) {
        for (int id = first; id <= last; ++id)
            shown.push_back(id);
    };
    range(100, 104);
    range(205, 212);
    range(222, 228);
    range(230, 236);
    range(270, 279);
    range(300, 312);
    range(363, 368);
    range(380, 384);
    range(701, 715);
    // The names of the shipped keyboards' light effects.
    for (const char16_t* layout : {u"orva87", u"orva87rgb"}) {
        LayoutDefinition definition;
        ASSERT_TRUE(ReadLayoutCapabilities(LayoutPath(GetModuleFolder(), layout), definition).loaded);
        ASSERT_FALSE(definition.lightModes.empty());
        for (const LightModeEntry& mode : definition.lightModes)
            shown.push_back(DecimalToInt(mode.name));
    }
    // The const catalogue still follows the atomic, which starts at 0 and is set before each pass
    // over the ids.
    std::atomic<int32_t> language{0};
    const TextCatalogue texts(GetModuleFolder(), language);
    for (const int32_t id : {1033, 2052}) {
        language = id;
        for (const int text : shown)
            EXPECT_FALSE(texts.LoadText(text).empty()) << "language " << id << " text " << text;
    }
}

struct NameCase {
    int32_t language;
    const char16_t* stored;
    const char16_t* shown;
};

class ProfileName : public testing::TestWithParam<NameCase> {};
class MacroName : public testing::TestWithParam<NameCase> {};

TEST_P(ProfileName, DefaultNamesFollowTheLanguage)
{
    const NameCase& c = GetParam();
    const Text base = c.language == 2052 ? u"配置方案" : u"Profile";
    EXPECT_EQ(DisplayProfileName(c.stored, c.language, base), c.shown);
}

TEST_P(MacroName, DefaultNamesFollowTheLanguage)
{
    const NameCase& c = GetParam();
    const Text base = c.language == 2052 ? u"宏" : u"Macro";
    EXPECT_EQ(DisplayMacroName(c.stored, c.language, base), c.shown);
}

// Only an exact-case prefix of the other language's default word is replaced, even inside a word,
// as "Profiles of mine" shows. "profile 1" and "Profil" stay as they are, and 1041 leaves every
// name as stored.
INSTANTIATE_TEST_SUITE_P(
    Table, ProfileName,
    testing::Values(NameCase{2052, u"Profile 1", u"配置方案 1"}, NameCase{2052, u"Profiles of mine", u"配置方案s of mine"},
                    NameCase{2052, u"profile 1", u"profile 1"}, NameCase{2052, u"配置方案 2", u"配置方案 2"},
                    NameCase{2052, u"Profil", u"Profil"}, NameCase{1033, u"配置方案 2", u"Profile 2"},
                    NameCase{1033, u"Profile 3", u"Profile 3"}, NameCase{1033, u"配置 2", u"配置 2"},
                    NameCase{1033, u"Gaming", u"Gaming"}, NameCase{1041, u"Profile 1", u"Profile 1"},
                    NameCase{1041, u"配置方案 1", u"配置方案 1"}));

// A bare "Macro" or "宏" with no number is translated too, while lowercase "macro 4" is not.
INSTANTIATE_TEST_SUITE_P(
    Table, MacroName,
    testing::Values(NameCase{2052, u"Macro 4", u"宏 4"}, NameCase{2052, u"Macro", u"宏"},
                    NameCase{2052, u"macro 4", u"macro 4"}, NameCase{1033, u"宏 3", u"Macro 3"},
                    NameCase{1033, u"宏", u"Macro"}, NameCase{1033, u"Macro 3", u"Macro 3"},
                    NameCase{1041, u"宏 3", u"宏 3"}, NameCase{1041, u"Macro 3", u"Macro 3"}));

} // namespace
