/*
 * Exercises export and import of macros as XML files against a profile database opened in a
 * scratch folder before each test. The helpers write raw bytes, read files back, import under the
 * file's own name, and store a macro with fixed settings (3 plays, delay type 3, delay 40, link
 * count 2) plus steps. The tests pin down the exact exported bytes, round trips through paths
 * beyond ASCII, and how the name comes from the file title. They also cover how odd or missing
 * values are stored, that bad files create nothing, and that long step lists keep their order.
 */
#include "macros/MacroFile.h"
#include "macros/MacroModel.h"

#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

class MacroFiles : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(db.OpenForModel(folder.AsText(), u"ORVA 87_V1")); }
    void TearDown() override { db.CloseDatabase(); }

    Text PathOf(const std::string& name) const { return Utf8ToText((folder.Path() / name).string()); }

    void Write(const std::string& name, const std::string& bytes) const
    {
        std::ofstream out(folder.Path() / name, std::ios::binary);
        out << bytes;
    }

    std::string Read(const std::string& name) const
    {
        std::ifstream in(folder.Path() / name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

    // The file name is also the title handed to ImportMacroFile, so the macro takes the part
    // before the first dot, such as "odd" for odd.xml.
    int32_t Import(const std::string& name) { return ImportMacroFile(db, PathOf(name), Utf8ToText(name)); }

    std::vector<MacroRecord> Records(int32_t id)
    {
        std::vector<MacroRecord> list;
        db.ListMacroRecords(id, list);
        return list;
    }

    int MacroCount()
    {
        std::vector<MacroInfo> list;
        return db.ListMacros(list);
    }

    // The link count of 2 is set on purpose: the round-trip test expects the imported macro to
    // read 0, since the exported file carries no link count.
    int32_t StoreMacro(const Text& name, const std::vector<MacroStepEntry>& steps)
    {
        MacroInfo info;
        info.name = name;
        info.play_times = 3;
        info.delay_type = 3;
        info.delay_time = 40;
        info.link_count = 2;
        const int32_t id = db.AddMacroFull(info);
        SaveMacroSteps(db, id, steps);
        return id;
    }

    ScratchFolder folder;
    ProfileDatabase db;
};

// Written by hand from the format's rules: UTF-8 without a mark, CR LF after
// every line, no indentation, attributes in their fixed order, escaped text.
TEST_F(MacroFiles, ExportWritesTheFileByteForByte)
{
    // The name mixes quotes, angle brackets, an ampersand and a character beyond ASCII to test
    // escaping and UTF-8; the last step has a negative value and type 1.
    const int32_t id = StoreMacro(u"Say \"hi\" <&> 宏", {{u"L_Shift", 2, 160, 12}, {u"H", 2, 72, 0}, {u"x", 1, -5, 31000}});
    ASSERT_TRUE(ExportMacroFile(db, id, PathOf("out.xml")));
    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "<macro>\r\n"
        "<macroinfo name=\"Say &quot;hi&quot; &lt;&amp;&gt; \xE5\xAE\x8F\" times=\"3\" type=\"3\" delaytime=\"40\"/>\r\n"
        "<macroitems>\r\n"
        "<item desc=\"L_Shift\" type=\"2\" value=\"160\" delay_time=\"12\"/>\r\n"
        "<item desc=\"H\" type=\"2\" value=\"72\" delay_time=\"0\"/>\r\n"
        "<item desc=\"x\" type=\"1\" value=\"-5\" delay_time=\"31000\"/>\r\n"
        "</macroitems>\r\n"
        "</macro>\r\n";
    // Line ends, attribute order and escapes are compared as exact bytes, so any change to the
    // writer's formatting fails here.
    EXPECT_EQ(Read("out.xml"), expected);
}

TEST_F(MacroFiles, AMacroWithoutStepsExportsAnEmptyList)
{
    const int32_t id = StoreMacro(u"empty", {});
    ASSERT_TRUE(ExportMacroFile(db, id, PathOf("empty.xml")));
    EXPECT_EQ(Read("empty.xml"), "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n"
                                 "<macroinfo name=\"empty\" times=\"3\" type=\"3\" delaytime=\"40\"/>\r\n"
                                 "<macroitems/>\r\n</macro>\r\n");
    const int32_t imported = Import("empty.xml");
    ASSERT_GT(imported, 0);
    EXPECT_TRUE(Records(imported).empty());
    EXPECT_FALSE(ExportMacroFile(db, 999, PathOf("none.xml")));
}

TEST_F(MacroFiles, RoundTripKeepsSettingsAndStepsAndTakesTheNameFromTheFile)
{
    const std::vector<MacroStepEntry> steps = {{u"A", 2, 65, 10}, {u"<&>\"'", 1, 0, 0}, {u"A", 3, 65, 31000}};
    const int32_t id = StoreMacro(u"Stored <name>", steps);
    // A folder and file name with spaces and characters beyond ASCII.
    std::filesystem::create_directories(folder.Path() / "my macros Grüße");
    const std::string name = "my macros Grüße/démo 宏.xml";
    ASSERT_TRUE(ExportMacroFile(db, id, PathOf(name)));
    const int32_t imported = ImportMacroFile(db, PathOf(name), u"démo 宏.xml");
    ASSERT_GT(imported, id);
    MacroInfo info;
    ASSERT_TRUE(db.GetMacro(imported, info));
    // The name comes from the title passed in, "démo", not from "Stored <name>", which is written
    // inside the file.
    EXPECT_EQ(info.name, u"démo 宏");
    EXPECT_EQ(info.play_times, 3);
    EXPECT_EQ(info.delay_type, 3);
    EXPECT_EQ(info.delay_time, 40);
    EXPECT_EQ(info.link_count, 0);
    EXPECT_EQ(StepsFromRecords(Records(imported)), steps);
    // Three records are stored, but the count reads 2 because the single step of type 1 is left
    // out.
    EXPECT_EQ(db.CountMacroRecords(imported), 2);
}

TEST_F(MacroFiles, TheNameIsTheFileTitleUpToItsFirstDot)
{
    EXPECT_EQ(NameFromFileTitle(u"demo.xml"), u"demo");
    EXPECT_EQ(NameFromFileTitle(u"a.b.c.xml"), u"a");
    // A title without a dot and one starting with a dot both give an empty name, and only the text
    // before the first dot is used, so a.b.c.xml gives "a".
    EXPECT_EQ(NameFromFileTitle(u"nodot"), u"");
    EXPECT_EQ(NameFromFileTitle(u".hidden.xml"), u"");
    EXPECT_EQ(FileTitleOfPath(u"/tmp/x y/demo.v2.xml"), u"demo.v2.xml");
    EXPECT_EQ(FileTitleOfPath(u"demo.xml"), u"demo.xml");

    // This file has no declaration, no name attribute and no items, yet it still imports, with the
    // empty name taken from the dotless title.
    Write("nodot", "<macro><macroinfo times=\"2\"/></macro>");
    const int32_t id = Import("nodot");
    ASSERT_GT(id, 0);
    MacroInfo info;
    ASSERT_TRUE(db.GetMacro(id, info));
    EXPECT_EQ(info.name, u"");
    EXPECT_EQ(info.play_times, 2);
}

TEST_F(MacroFiles, ValuesAreStoredAsTheyComeAndMissingOnesReadZero)
{
    std::string items;
    for (int i = 0; i < 40; ++i)
        items += "<item desc=\"k\" type=\"2\" value=\"" + std::to_string(i) + "\" delay_time=\"99999\"/>";
    // The name attribute inside the file is ignored, and 150 plays, type 7 and delay -4 must be
    // stored as they are, not clamped.
    Write("odd.xml", "<macro><macroinfo name=\"ignored\" times=\"150\" type=\"7\" delaytime=\"-4\"/>"
                     "<macroitems><item desc=\"no delay\" type=\"2\" value=\"65\"/><item/>"
                     "<item type=\"1\" value=\"x\" delay_time=\"2147483648\"/>" +
                         items + "</macroitems></macro>");
    const int32_t id = Import("odd.xml");
    ASSERT_GT(id, 0);
    MacroInfo info;
    ASSERT_TRUE(db.GetMacro(id, info));
    EXPECT_EQ(info.name, u"odd");
    EXPECT_EQ(info.play_times, 150);
    EXPECT_EQ(info.delay_type, 7);
    EXPECT_EQ(info.delay_time, -4);
    const auto records = Records(id);
    ASSERT_EQ(records.size(), 43u);
    EXPECT_EQ(records[0].desc, u"no delay");
    EXPECT_EQ(records[0].delay_time, 0);
    EXPECT_EQ(records[1].desc, u"");
    EXPECT_EQ(records[1].type, 0);
    EXPECT_EQ(records[2].type, 1);
    EXPECT_EQ(records[2].value, 0);
    // 2147483648 is one past the largest int32 and is stored as 2147483647; the non-numeric value
    // "x" reads 0.
    EXPECT_EQ(records[2].delay_time, 2147483647);
    EXPECT_EQ(records[42].record_index, 42);
    EXPECT_EQ(records[42].delay_time, 99999);
    // Three written items plus forty generated ones make 43 records; only the type-1 item at index
    // 2 is left out of the count, giving 42.
    EXPECT_EQ(db.CountMacroRecords(id), 42);
}

TEST_F(MacroFiles, UnreadableAndForeignFilesCreateNothing)
{
    const int32_t kept = StoreMacro(u"kept", {{u"A", 2, 65, 0}});
    // Each file fails in a different way: no bytes, no XML, an unclosed element, the wrong root
    // element, two roots, and binary bytes that include a NUL.
    const std::pair<const char*, std::string> files[] = {
        {"empty.xml", ""},
        {"text.xml", "just some text"},
        {"broken.xml", "<macro><macroinfo times=\"1\"></macro>"},
        {"profile.xml", "<profile><macroinfo name=\"x\"/></profile>"},
        {"two.xml", "<macro/><macro/>"},
        {"binary.xml", std::string("\0\xff\xfe<\x01", 5)},
    };
    for (const auto& [name, bytes] : files) {
        Write(name, bytes);
        EXPECT_EQ(Import(name), 0) << name;
    }
    EXPECT_EQ(Import("missing.xml"), 0);
    // Only the macro stored before the loop remains, with its one step untouched, so a failed
    // import leaves no partial macro behind.
    EXPECT_EQ(MacroCount(), 1);
    EXPECT_EQ(Records(kept).size(), 1u);
}

TEST_F(MacroFiles, TenThousandStepsImportInOrder)
{
    std::string body = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<macro>\r\n<macroinfo times=\"1\" type=\"1\" "
                       "delaytime=\"0\"/>\r\n<macroitems>\r\n";
    for (int i = 0; i < 10000; ++i)
        body += "<item desc=\"K" + std::to_string(i) + "\" type=\"" + std::to_string(2 + i % 2) +
                "\" value=\"65\" delay_time=\"" + std::to_string(i) + "\"/>\r\n";
    body += "</macroitems>\r\n</macro>\r\n";
    Write("long.xml", body);
    const int32_t id = Import("long.xml");
    ASSERT_GT(id, 0);
    const auto records = Records(id);
    ASSERT_EQ(records.size(), 10000u);
    EXPECT_EQ(records[9999].desc, u"K9999");
    EXPECT_EQ(records[9999].delay_time, 9999);
    EXPECT_EQ(records[9999].record_index, 9999);
}

} // namespace
