/*
 * Tests the runner that carries out the PC-side key actions (launching a program, opening a web
 * address, pasting text, switching profile) against a fake desktop that logs each request as a
 * line. Table cases run one KeyOtherData each and compare the logged lines. Other tests cover the
 * once-only clipboard notice, failing desktop answers, rows read by id from a scratch profile
 * database, application entry files that are read again at each run, and IsWebAddress.
 */
#include "keys/KeyActionKinds.h"
#include "keys/OtherAction.h"

#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include <string>
#include <vector>

namespace {

// Records what the runner asked of the desktop.
class FakeDesktop : public OtherActionServices {
public:
    // Every override logs its call and answers with succeed or paste, so a test sets the outcome
    // before running.
    bool LaunchProgram(const Text& path) override
    {
        calls.push_back("launch " + TextToUtf8(path));
        return succeed;
    }
    bool LaunchCommand(const std::vector<Text>& command) override
    {
        // Each word is bracketed so the log shows how a quoted path with spaces was split.
        std::string line = "command";
        for (const Text& word : command)
            line += " [" + TextToUtf8(word) + "]";
        calls.push_back(line);
        return succeed;
    }
    bool OpenAddress(const Text& address) override
    {
        calls.push_back("open " + TextToUtf8(address));
        return succeed;
    }
    PasteOutcome PasteText(const Text& text) override
    {
        calls.push_back("paste " + TextToUtf8(text));
        return paste;
    }
    void TellPasteByHand() override { calls.push_back("tell"); }
    void ShowProfile(int32_t profile) override { calls.push_back("profile " + std::to_string(profile)); }

    bool succeed = true;
    PasteOutcome paste = PasteOutcome::Pasted;
    std::vector<std::string> calls;
};

// One table row: the case name, which also names the test, the action's kind, description and
// parameter, and the calls the desktop must receive.
struct ActionCase {
    const char* name;
    int32_t type;
    const char16_t* desc;
    const char16_t* param;
    std::vector<std::string> calls;
};

// gtest prints a parameter with this overload, so a failure shows the case name.
void PrintTo(const ActionCase& c, std::ostream* os)
{
    *os << c.name;
}

class RunOtherAction : public testing::TestWithParam<ActionCase> {};

TEST_P(RunOtherAction, AsksTheDesktopForTheAction)
{
    const ActionCase& c = GetParam();
    FakeDesktop desktop;
    OtherActionRunner runner(desktop);
    // Web and paste actions read their content from the description, while program and switch
    // actions read the parameter.
    runner.Run(KeyOtherData{7, c.desc, c.param, c.type});
    EXPECT_EQ(desktop.calls, c.calls);
}

INSTANTIATE_TEST_SUITE_P(Cases, RunOtherAction, testing::ValuesIn(std::vector<ActionCase>{
    {"LaunchesTheProgramPath", kKeyLaunchProgram, u"Editor", u"/usr/bin/gedit", {"launch /usr/bin/gedit"}},
    {"LaunchWithoutPathDoesNothing", kKeyLaunchProgram, u"Editor", u"", {}},
    {"BareHostGetsWwwAndAScheme", kKeyOpenWebPage, u"example.com", u"", {"open http://www.example.com"}},
    {"WwwAnywhereIsKept", kKeyOpenWebPage, u"shop.www.example.com/a", u"", {"open http://shop.www.example.com/a"}},
    {"WwwHostGetsOnlyTheScheme", kKeyOpenWebPage, u"www.example.com", u"", {"open http://www.example.com"}},
    {"SchemeIsOpenedAsTyped", kKeyOpenWebPage, u"https://example.com/x?y=1", u"",
     {"open https://example.com/x?y=1"}},
    {"OtherSchemesToo", kKeyOpenWebPage, u"ftp://files.example.com", u"", {"open ftp://files.example.com"}},
    {"MailAddress", kKeyOpenWebPage, u"mailto:me@example.com", u"", {"open mailto:me@example.com"}},
    {"HostWithPortIsNoScheme", kKeyOpenWebPage, u"localhost:8080", u"", {"open http://www.localhost:8080"}},
    {"SpacesAroundAreDropped", kKeyOpenWebPage, u"  example.com \n", u"", {"open http://www.example.com"}},
    {"EmptyAddressOpensNothing", kKeyOpenWebPage, u"   ", u"", {}},
    {"PastesTheText", kKeyPasteText, u"Grüße \U0001F600 <&>", u"", {"paste Grüße \U0001F600 <&>"}},
    {"EmptyTextTouchesNothing", kKeyPasteText, u"", u"", {}},
    {"SwitchesTheProfile", kKeySwitchProfile, u"Profile 2", u"2", {"profile 2"}},
    {"SwitchToNoNumberDoesNothing", kKeySwitchProfile, u"Profile", u"abc", {}},
    {"SwitchToANegativeIdDoesNothing", kKeySwitchProfile, u"Profile", u"-3", {}},
    {"UnknownKindDoesNothing", 12, u"x", u"y", {}},
    {"NoRowDoesNothing", 0, u"", u"", {}},
}), [](const testing::TestParamInfo<ActionCase>& info) { return std::string(info.param.name); });

TEST(RunOtherActionOnce, TheUserIsToldOnceThatTheTextWaitsOnTheClipboard)
{
    FakeDesktop desktop;
    // The runner remembers that it has told, so the second LeftOnClipboard outcome pastes without
    // a second tell.
    desktop.paste = PasteOutcome::LeftOnClipboard;
    OtherActionRunner runner(desktop);
    runner.Run(KeyOtherData{1, u"first", u"", kKeyPasteText});
    runner.Run(KeyOtherData{1, u"second", u"", kKeyPasteText});
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"paste first", "tell", "paste second"}));
}

TEST(RunOtherActionOnce, ALateAnswerFromTheDesktopTellsOnceAsWell)
{
    FakeDesktop desktop;
    // Pending tells nothing while running; the runner's LeftOnClipboard tells later, and only its
    // first call does.
    desktop.paste = PasteOutcome::Pending;
    OtherActionRunner runner(desktop);
    runner.Run(KeyOtherData{1, u"first", u"", kKeyPasteText});
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"paste first"})) << "nothing to tell while the desktop decides";
    runner.LeftOnClipboard();
    desktop.paste = PasteOutcome::LeftOnClipboard;
    runner.Run(KeyOtherData{1, u"second", u"", kKeyPasteText});
    runner.LeftOnClipboard();
    EXPECT_EQ(desktop.calls, (std::vector<std::string>{"paste first", "tell", "paste second"}));
}

// False and Failed answers neither throw nor stop later runs; each run still makes its single
// request.
TEST(RunOtherActionOnce, FailuresOfTheDesktopAreNotFatal)
{
    FakeDesktop desktop;
    desktop.succeed = false;
    desktop.paste = PasteOutcome::Failed;
    OtherActionRunner runner(desktop);
    runner.Run(KeyOtherData{1, u"x", u"/nowhere", kKeyLaunchProgram});
    runner.Run(KeyOtherData{2, u"example.com", u"", kKeyOpenWebPage});
    runner.Run(KeyOtherData{3, u"text", u"", kKeyPasteText});
    EXPECT_EQ(desktop.calls.size(), 3u);
}

class RunStoredAction : public testing::Test {
protected:
    void SetUp() override
    {
        // A fresh database in a scratch folder with profiles 1 and 2, so switch rows can name an
        // existing and a deleted profile.
        ASSERT_TRUE(db_.OpenForModel(folder_.AsText(), u"ORVA 87_V1"));
        ASSERT_EQ(db_.AddProfile({0, u"Profile 1", 0, u"", 0}), 1);
        ASSERT_EQ(db_.AddProfile({0, u"Profile 2", 0, u"", 0}), 2);
    }
    ScratchFolder folder_;
    ProfileDatabase db_;
    FakeDesktop desktop_;
    OtherActionRunner runner_{desktop_};
};

TEST_F(RunStoredAction, ReadsTheRowOfTheId)
{
    const int open = db_.AddKeyOtherData(u"example.org", u"", kKeyOpenWebPage);
    const int toTwo = db_.AddKeyOtherData(u"Profile 2", u"2", kKeySwitchProfile);
    const int gone = db_.AddKeyOtherData(u"Profile 1", u"1", kKeySwitchProfile);
    // With profile 1 deleted, its switch row makes no call, and neither does unknown id 200.
    ASSERT_TRUE(db_.DeleteProfile(1));
    runner_.Run(db_, open);
    runner_.Run(db_, toTwo);
    runner_.Run(db_, gone);
    runner_.Run(db_, 200);
    EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"open http://www.example.org", "profile 2"}));
}

// A program key holding an application's entry runs the entry's command as it
// reads when the key is pressed.
TEST_F(RunStoredAction, ApplicationEntryRunsItsCommand)
{
    const std::string entry = TextToUtf8(folder_.AsText()) + "/editor.desktop";
    // The entry is read at each run: both Exec lines are followed, the field codes %F and %U are
    // dropped, a quoted path stays one word, and a removed file asks nothing.
    const auto write = [&](const char* exec) {
        std::ofstream(entry) << "[Desktop Entry]\nType=Application\nName=Editor\nExec=" << exec << "\n";
    };
    write("editor --old %F");
    const KeyOtherData data{1, u"Editor", Utf8ToText(entry), kKeyLaunchProgram};
    runner_.Run(data);
    write("\"/opt/my editor/edit\" --new %U");
    runner_.Run(data);
    std::remove(entry.c_str());
    runner_.Run(data);
    EXPECT_EQ(desktop_.calls, (std::vector<std::string>{"command [editor] [--old]",
                                                        "command [/opt/my editor/edit] [--new]"}));
}

TEST(WebAddress, OnlyAddressesAreAccepted)
{
    struct Case {
        const char16_t* typed;
        bool address;
    };
    // Rejected: inner spaces, empty or blank text, a lone scheme, leading or doubled dots, a
    // non-numeric port, port 123456 and line breaks. Surrounding spaces and non-ASCII hosts pass.
    const Case cases[] = {
        {u"example.com", true}, {u"https://example.com/a b", false}, {u"https://example.com/path?q=1#x", true},
        {u" www.example.org ", true}, {u"localhost:8080/x", true}, {u"mailto:me@example.com", true},
        {u"mailto:", false}, {u"hello", false}, {u"hello world.com", false}, {u"", false}, {u"   ", false},
        {u"http://", false}, {u".example.com", false}, {u"example..com", false}, {u"example.com:http", false},
        {u"例子.中国", true}, {u"ftp://files.example.com", true}, {u"host:123456", false},
        {u"line\nbreak.com", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsWebAddress(c.typed), c.address) << TextToUtf8(c.typed);
}

TEST_F(RunStoredAction, AClosedDatabaseDoesNothing)
{
    // A closed database yields no row, so nothing reaches the desktop.
    db_.CloseDatabase();
    runner_.Run(db_, 1);
    EXPECT_TRUE(desktop_.calls.empty());
}

} // namespace
