/*
 * Tests version comparison and UpdateCheck without a network. FakeServer hands UpdateCheck a fetch
 * function that answers from a table of addresses. Each test fills the table, runs a software or
 * firmware check, and reads back the offer, the published version and the button status. A check
 * keeps state between calls, which the firmware tests use to show that KeyboardSwitched and a new
 * check reset it.
 */
#include "update/UpdateCheck.h"
#include "update/Versions.h"

#include <gtest/gtest.h>

#include <map>

namespace {

struct VersionCase {
    const char16_t* local;
    const char16_t* published;
    int expected;
};

TEST(CompareVersions, ComparesPartByPartAndFlagsDifferentShapes)
{
    // Each part is read as its leading digits, 0 when there are none, and a different count of
    // parts is reported apart from newer or older. For example, 1..3 against 1.0.4 reads as 1,0,3
    // against 1,0,4, so the published version is newer.
    const VersionCase cases[] = {
        {u"5.5.0", u"5.5.1", kPublishedNewer},
        {u"5.5.0", u"5.5", kVersionPartsDiffer},
        {u"5.5", u"5.5.0", kVersionPartsDiffer},
        {u"5.5.10", u"5.5.9", kLocalNewer}, // numbers, not texts
        {u"5.5.9", u"5.5.10", kPublishedNewer},
        {u"5.5.0", u"5.6.0\r\n", kPublishedNewer}, // trailing line end reads as 0 in the last part
        {u"5.6.1", u"5.6.0\r\n", kLocalNewer},
        {u"1.0", u"1.0", kVersionsEqual},
        {u"1.0", u"01.00", kVersionsEqual},
        {u"1.a", u"1.0", kVersionsEqual}, // letters read as 0
        {u"1.2b", u"1.2", kVersionsEqual},
        {u"", u"", kVersionsEqual},
        {u"", u"1", kPublishedNewer},
        {u"2.0.0", u"1.9.9", kLocalNewer},
        {u"1.2.3", u"1.2.3.0", kVersionPartsDiffer},
        {u"1..3", u"1.0.4", kPublishedNewer},
    };
    for (const VersionCase& c : cases)
        EXPECT_EQ(CompareVersions(c.local, c.published), c.expected)
            << TextToUtf8(c.local) << " vs " << TextToUtf8(c.published);
}

TEST(FirmwareVersion, ReadsTheHexadecimalDigitsAsDecimal)
{
    // Hexadecimal digits are read as decimal digits up to the first one from A to F. So 0x01A0
    // keeps 0,1 and gives 1, and 0x00A1 keeps 0,0 and gives 0.
    const std::pair<int32_t, int32_t> cases[] = {
        {0x0205, 205}, {0x0120, 120}, {0x01A0, 1}, {0x00A1, 0}, {0x1234, 1234}, {0x9, 9},
    };
    for (const auto& [raw, version] : cases)
        EXPECT_EQ(FirmwareVersionFromRaw(raw), version) << std::hex << raw;
}

// Answers version requests from a table of addresses.
struct FakeServer {
    std::map<Text, Text> answers;
    std::vector<Text> asked;
    // The returned function captures this, so the FakeServer must outlive the UpdateCheck holding
    // it; each test declares the server first.
    FetchTextFn Fetch()
    {
        return [this](const Text& url, Text& text) {
            asked.push_back(url);
            const auto it = answers.find(url);
            // An unknown address clears the text and returns a negative code, as a failed transfer
            // would.
            text = it == answers.end() ? Text() : it->second;
            return it == answers.end() ? kTransferFailedForTest : 1;
        };
    }
    static constexpr int kTransferFailedForTest = -1;
};

TEST(SoftwareCheck, OffersTheDownloadOnlyForANewerUsableVersion)
{
    struct Case {
        const char16_t* published; // nullptr: the request fails
        bool offered;
        const char16_t* kept; // published version afterwards
    };
    // A different part count still offers the download. A text over 10 characters is refused and
    // not kept, while a trailing line end counts toward that length and stays in the kept text.
    const Case cases[] = {
        {u"5.5.1", true, u"5.5.1"},
        {u"5.5", true, u"5.5"}, // other number of parts also offers it
        {u"5.5.0", false, u"5.5.0"},
        {u"5.4.9", false, u"5.4.9"},
        {u"5.6.0\r\n", true, u"5.6.0\r\n"}, // 7 characters, used as it arrived
        {u"5.6.0.0000", true, u"5.6.0.0000"}, // 10 characters
        {u"5.6.0.00000", false, u""}, // 11 characters: not a version text
        {u"", false, u""},
        {nullptr, false, u""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.published ? TextToUtf8(c.published) : "no answer");
        FakeServer server;
        if (c.published)
            server.answers[u"http://127.0.0.1/sw/version"] = c.published;
        UpdateCheck check(server.Fetch());
        EXPECT_EQ(check.CheckSoftwareUpdate(u"5.5.0", u"http://127.0.0.1/sw/"), c.offered);
        // Exactly one request per check, to the base followed by version.
        ASSERT_EQ(server.asked.size(), 1u);
        EXPECT_EQ(server.asked[0], u"http://127.0.0.1/sw/version");
        EXPECT_EQ(check.PublishedSoftwareVersion(), Text(c.kept));
        EXPECT_EQ(check.SoftwareButtonStatus(), c.offered ? kUpgradeAvailable : kUpgradeNone);
    }
}

TEST(FirmwareCheck, ComparesThePublishedNumberWithTheKeyboardsDigits)
{
    struct Case {
        int32_t raw; // 0: no keyboard answer
        const char16_t* published;
        bool offered;
    };
    // Raw 0 makes the keyboard callback return false, and a negative raw is reported as read yet
    // never offered. 0x0120 reads as 120, so only 121 is newer.
    const Case cases[] = {
        {0x0120, u"121", true},
        {0x0120, u"120", false},
        {0x0120, u"119", false},
        {0x01A0, u"2", true}, // the letter digit cuts the version to 1
        {0x01A0, u"1", false},
        {0, u"999", false},
        {-5, u"999", false},
        {0x0120, u"", false},
        {0x0120, u"12345678901", false},
        {0x0120, u"121\r\n", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(TextToUtf8(c.published) + " raw " + std::to_string(c.raw));
        FakeServer server;
        server.answers[u"http://fw/version"] = c.published;
        UpdateCheck check(server.Fetch());
        const bool offered = check.CheckFirmwareUpdate(u"http://fw/", [&](int32_t& raw) {
            raw = c.raw;
            return c.raw != 0;
        });
        EXPECT_EQ(offered, c.offered);
        EXPECT_EQ(check.FirmwareButtonStatus(), c.offered ? kUpgradeAvailable : kUpgradeNone);
    }
}

TEST(FirmwareCheck, ForgetsThePreviousPublishedVersionWhenItStarts)
{
    FakeServer server;
    server.answers[u"http://fw/version"] = u"121";
    UpdateCheck check(server.Fetch());
    auto keyboard = [](int32_t& raw) {
        raw = 0x0120;
        return true;
    };
    EXPECT_TRUE(check.CheckFirmwareUpdate(u"http://fw/", keyboard));
    EXPECT_EQ(check.PublishedFirmwareVersion(), u"121");

    // Switching keyboards clears the button; with the table emptied, the next check fails and
    // leaves no published version from before.
    check.KeyboardSwitched();
    EXPECT_EQ(check.FirmwareButtonStatus(), kUpgradeNone);
    server.answers.clear();
    EXPECT_FALSE(check.CheckFirmwareUpdate(u"http://fw/", keyboard));
    EXPECT_EQ(check.PublishedFirmwareVersion(), u"");
}

TEST(UpgradeButtons, SayWhatTheirStatusMeans)
{
    FakeServer server;
    UpdateCheck check(server.Fetch());

    // Before any check, clicking the software button asks for a message box instead of queuing
    // anything.
    const std::optional<MessageBoxRequest> current = check.SoftwareUpgradeClicked();
    ASSERT_TRUE(current.has_value());
    EXPECT_EQ(current->style, 0);
    EXPECT_EQ(current->captionText, 156);
    EXPECT_EQ(current->messageText, 175);

    const MessageBoxRequest reinstall = check.FirmwareUpgradePrompt();
    EXPECT_EQ(reinstall.style, 4);
    EXPECT_EQ(reinstall.captionText, 157);
    EXPECT_EQ(reinstall.messageText, 177);
    // Confirmation depends on the dialog answer alone, through a static function: 1 confirms and 2
    // does not.
    EXPECT_FALSE(UpdateCheck::FirmwareUpgradeConfirmed(2));
    EXPECT_TRUE(UpdateCheck::FirmwareUpgradeConfirmed(1));

    server.answers[u"u/version"] = u"9.9.9";
    server.answers[u"f/version"] = u"300";
    ASSERT_TRUE(check.CheckSoftwareUpdate(u"1.0.0", u"u/"));
    ASSERT_TRUE(check.CheckFirmwareUpdate(u"f/", [](int32_t& raw) {
        raw = 0x0200;
        return true;
    }));
    EXPECT_FALSE(check.SoftwareUpgradeClicked().has_value()); // queues the download
    // Once newer firmware was found, the prompt switches to a different message text.
    EXPECT_EQ(check.FirmwareUpgradePrompt().messageText, 176);
}

} // namespace
