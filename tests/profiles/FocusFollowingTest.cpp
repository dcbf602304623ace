/*
 * Tests the application-id helpers without any display: checking, trimming, parsing and joining
 * ids, storing lists in profile rows, and finding desktop entries. They also test FocusFollowing
 * on its own. Focused() takes a report of ids and returns whether it was taken. Settled(current,
 * active) then returns the profile to make current, or 0 when nothing should change. A settled
 * choice is used only once.
 */
#include "profiles/AppIds.h"
#include "profiles/AppNames.h"
#include "profiles/FocusFollowing.h"

#include "store/ProfileDatabase.h"
#include "store/ScratchFolder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Ids = std::vector<std::string>;

TEST(AppIds, CheckRefusesWhatCannotNameAnApplication)
{
    const Ids listed = {"steam", "org.gnome.Nautilus"};
    struct Case {
        std::string id;
        AppIdCheck expected;
    };
    // Quotes, spaces and non-ASCII text are accepted. Exactly kMaxAppIdBytes bytes is allowed and
    // one byte more is too long. Duplicates are found regardless of case.
    const Case cases[] = {
        {"firefox", AppIdCheck::Ok},
        {"Minecraft 1.20.1", AppIdCheck::Ok},
        {"say \"hi\" 'there'", AppIdCheck::Ok},
        {"配置", AppIdCheck::Ok},
        {std::string(kMaxAppIdBytes, 'a'), AppIdCheck::Ok},
        {std::string(kMaxAppIdBytes + 1, 'a'), AppIdCheck::TooLong},
        {std::string(5000, 'x'), AppIdCheck::TooLong},
        {"", AppIdCheck::Empty},
        {"two\nlines", AppIdCheck::ControlChar},
        {"tab\there", AppIdCheck::ControlChar},
        {"STEAM", AppIdCheck::AlreadyListed},
        {"org.gnome.nautilus", AppIdCheck::AlreadyListed},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckAppId(c.id, listed), c.expected) << c.id.substr(0, 40);

    Ids full;
    // Once the list already holds kMaxAppsPerProfile ids, even an id not yet listed is refused as
    // ListFull.
    for (size_t i = 0; i < kMaxAppsPerProfile; ++i)
        full.push_back("app" + std::to_string(i));
    EXPECT_EQ(CheckAppId("one-more", full), AppIdCheck::ListFull);
    // Trimming removes spaces, tabs, CR and LF from both ends.
    EXPECT_EQ(TrimAppId("  \t firefox \r\n"), "firefox");
}

TEST(AppIds, StoredListSkipsLinesThatCouldNotHaveBeenAdded)
{
    struct Case {
        Text stored;
        Ids ids;
    };
    // CR, blank lines and padding are dropped. A case-only duplicate keeps the first spelling. A
    // line of 300 characters is skipped as too long, while the lines around it are kept.
    const Case cases[] = {
        {u"", {}},
        {u"steam", {"steam"}},
        {u"steam\nfirefox", {"steam", "firefox"}},
        {u"steam\r\n\n  firefox  \n\n", {"steam", "firefox"}},
        {u"steam\nSteam\nSTEAM", {"steam"}},
        {u"a\n" + Text(300, u'b') + u"\nc", {"a", "c"}},
        {u"配置 \"x\"", {"配置 \"x\""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseAppIds(c.stored), c.ids) << TextToUtf8(c.stored).substr(0, 40);

    const Ids ids = {"steam", "Minecraft 1.20.1", "配置"};
    // Joining and then parsing gives back the same ids in the same order. An empty list joins to
    // empty text.
    EXPECT_EQ(ParseAppIds(JoinAppIds(ids)), ids);
    EXPECT_EQ(JoinAppIds({}), u"");
}

TEST(AppIds, StoredInTheProfileRowAndReadBackInListOrder)
{
    ScratchFolder folder;
    ProfileDatabase db;
    ASSERT_TRUE(db.OpenForModel(folder.AsText(), u"ORVA 87_V1"));
    const int first = db.AddProfile({0, u"Work", 0, u"", 0});
    const int second = db.AddProfile({0, u"Games", 0, u"", 0});
    ASSERT_GT(first, 0);
    ASSERT_GT(second, 0);
    ASSERT_TRUE(db.SetProfileApps(second, JoinAppIds({"steam", "Minecraft 1.20.1"})));

    // Each profile comes back in list order with its parsed ids, and a profile without
    // applications gets an empty list.
    const std::vector<FollowingProfile> expected = {{first, {}}, {second, {"steam", "Minecraft 1.20.1"}}};
    EXPECT_EQ(ReadFollowingProfiles(db), expected);
    ASSERT_TRUE(db.SetProfileApps(second, u""));
    // Storing empty text clears the list.
    EXPECT_EQ(ReadFollowingProfiles(db)[1].apps, Ids{});
}

TEST(AppNames, TheDesktopEntryOfAnApplicationId)
{
    const std::vector<DesktopEntry> entries = {
        {u"Files", u"org.gnome.Nautilus", u"nautilus --new-window %U", "/usr/share/applications/org.gnome.Nautilus.desktop"},
        {u"Firefox", u"firefox", u"/usr/lib/firefox/firefox %u", "/usr/share/applications/org.mozilla.firefox.desktop"},
        {u"GIMP", u"gimp", u"gimp-2.10 %U", "/usr/share/applications/gimp.desktop"},
        {u"Editor", u"gvim", u"\"/opt/my editor/gvim\" -f %F", "/home/u/.local/share/applications/my-editor.desktop"},
    };
    struct Case {
        const char* id;
        const char16_t* name; // nullptr: no entry
    };
    // The cases show matches on the full id in any case, on its last dotted part, on the program
    // named in the command, and on whole trailing dotted parts of the file name. Part of a dotted
    // part does not match, and neither does an empty or unknown id.
    const Case cases[] = {
        {"org.gnome.Nautilus", u"Files"},
        {"ORG.GNOME.NAUTILUS", u"Files"},
        {"Nautilus", u"Files"},
        {"firefox", u"Firefox"},
        {"gimp-2.10", u"GIMP"},
        {"gimp", u"GIMP"},
        {"gvim", u"Editor"},
        {"mozilla.firefox", u"Firefox"},
        {"zilla.firefox", nullptr},
        {"", nullptr},
        {"xterm", nullptr},
    };
    for (const Case& c : cases) {
        const DesktopEntry* entry = EntryForApp(entries, c.id);
        EXPECT_EQ(entry ? entry->name : Text(u"no entry"), c.name ? Text(c.name) : Text(u"no entry")) << c.id;
    }
}

// Profiles 1 (active, none), 2 (steam, code), 3 (firefox, Steam again: the
// first profile in list order wins).
class FocusFollowingTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The same id appears in profiles 2 and 3 in different cases. Profile 2 comes first in
        // list order, so it is the one chosen.
        following_.SetProfiles({{1, {}}, {2, {"steam", "code"}}, {3, {"firefox", "Steam"}}});
        following_.SetOwnIds({"org.orva87.Keyboard", "orva87"});
    }

    FocusFollowing following_;
};

TEST_F(FocusFollowingTest, SettledFocusChoosesTheProfileToMakeCurrent)
{
    struct Case {
        const char* what;
        Ids ids;
        int32_t current;
        int32_t expected;
    };
    // Ids match whole and regardless of case, and any one of a report's ids is enough. The result
    // is 0 when the chosen profile is already current. An unlisted or empty report brings back the
    // active profile, which is 1 here.
    const Case cases[] = {
        {"listed instance", {"steam", "Steam"}, 1, 2},
        {"listed by class only, other case", {"navigator", "FIREFOX"}, 1, 3},
        {"GTK application id", {"gnome-terminal-server", "Gnome-terminal", "code"}, 1, 2},
        {"id in two profiles: the first wins", {"STEAM"}, 3, 2},
        {"already current: nothing sent", {"firefox"}, 3, 0},
        {"unlisted: the active profile comes back", {"xterm", "XTerm"}, 3, 1},
        {"unlisted while the active is current", {"xterm"}, 1, 0},
        {"window without a class", {}, 2, 1},
        {"part of an id does not match", {"steamwebhelper"}, 2, 1},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(following_.Focused({c.ids})) << c.what;
        EXPECT_EQ(following_.Settled(c.current, 1), c.expected) << c.what;
    }
}

TEST_F(FocusFollowingTest, OnlyTheLastChangeBeforeTheSettleCounts)
{
    for (const char* id : {"steam", "firefox", "xterm", "code", "firefox"})
        EXPECT_TRUE(following_.Focused({{id}}));
    // Only the last report, "firefox", counts, which gives profile 3.
    EXPECT_EQ(following_.Settled(1, 1), 3);
    // The settled choice was used by the previous call, so this one returns 0.
    EXPECT_EQ(following_.Settled(3, 1), 0) << "a settled change is used once";
}

TEST_F(FocusFollowingTest, OwnWindowsOffAndGoneSourcesChangeNothing)
{
    EXPECT_TRUE(following_.Focused({{"steam"}}));
    // A report that carries an own id is refused and does not replace the pending "steam".
    EXPECT_FALSE(following_.Focused({{"orva87", "Orva87"}}));
    EXPECT_EQ(following_.Settled(1, 1), 2) << "the program's own window keeps what was focused before";

    EXPECT_TRUE(following_.Focused({{"firefox"}}));
    // Forget drops the pending report, so there is nothing to settle.
    following_.Forget();
    EXPECT_EQ(following_.Settled(2, 1), 0);

    EXPECT_TRUE(following_.Focused({{"firefox"}}));
    // While following is disabled, reports are refused and the earlier pending report gives
    // nothing.
    following_.SetEnabled(false);
    EXPECT_FALSE(following_.Focused({{"steam"}}));
    EXPECT_EQ(following_.Settled(1, 1), 0);
}

TEST_F(FocusFollowingTest, FirstListingNamesTheProfileAnIdFollows)
{
    // The lookup ignores case and returns the first profile in list order that lists the id, or 0
    // when none does.
    EXPECT_EQ(following_.FirstListing("Steam"), 2);
    EXPECT_EQ(following_.FirstListing("firefox"), 3);
    EXPECT_EQ(following_.FirstListing("xterm"), 0);
    EXPECT_TRUE(following_.AnyListed());
    following_.SetProfiles({{1, {}}});
    EXPECT_FALSE(following_.AnyListed());
}

} // namespace
