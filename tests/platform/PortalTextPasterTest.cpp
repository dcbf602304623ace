#include "platform/DesktopNotice.h"
#include "platform/Keysyms.h"
#include "platform/PortalTextPaster.h"
#include "platform/StandInPortal.h"
#include "support/TempFolder.h"

#include <QClipboard>
#include <QGuiApplication>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

namespace {

using namespace std::chrono_literals;
using Key = StandInPortal::KeyEvent;

// Each character pressed and released in one go.
std::vector<Key> Typed(std::initializer_list<int> keysyms)
{
    std::vector<Key> keys;
    for (const int keysym : keysyms) {
        keys.push_back({keysym, 1});
        keys.push_back({keysym, 0});
    }
    return keys;
}

class PortalPasterTest : public testing::Test {
protected:
    PortalPasterTest()
    {
        // A known clipboard text lets a test tell whether the paster left the clipboard alone or
        // replaced it.
        QGuiApplication::clipboard()->setText(QStringLiteral("the user's own"));
        EXPECT_TRUE(portal_->Registered());
    }

    // Each paster reports a clipboard fallback by incrementing told_; tests shorten the waits only
    // through times.
    std::unique_ptr<PortalTextPaster> MakePaster(PortalTimes times = {})
    {
        auto paster = std::make_unique<PortalTextPaster>(tokenPath_, times);
        paster->SetLeftOnClipboard([this] { ++told_; });
        return paster;
    }

    // Reads only the first line of the token file; an absent file gives an empty string.
    std::string KeptToken() const
    {
        std::ifstream file(tokenPath_);
        std::string token;
        std::getline(file, token);
        return token;
    }

    QString Clipboard() const { return QGuiApplication::clipboard()->text(); }

    TempFolder folder_;
    // The data subfolder does not exist yet, so the paster itself must create it to keep a token;
    // tests that preload a token create it first.
    std::string tokenPath_ = folder_ / "data/portal-restore-token";
    // Built in place so that a test can reset() it and run with no portal on the bus.
    std::optional<StandInPortal> portal_{std::in_place};
    int told_ = 0;
};

TEST_F(PortalPasterTest, FirstPasteOpensAKeyboardSessionThatLaterPastesReuse)
{
    auto paster = MakePaster();
    // Pending because the first text waits for the user to allow the session; Hi plus a newline
    // becomes three keys, six events, the newline as Return.
    ASSERT_EQ(paster->Paste(u"Hi\n"), PasteResult::Pending);
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 6; }));
    EXPECT_EQ(portal_->calls, (std::vector<QString>{"CreateSession", "SelectDevices", "Start"}));
    EXPECT_EQ(portal_->keys, Typed({'H', 'i', kKeysymReturn}));

    for (const QVariantMap& options : portal_->options)
        EXPECT_FALSE(options.value("handle_token").toString().isEmpty()) << "every request names its token";
    EXPECT_FALSE(portal_->options[0].value("session_handle_token").toString().isEmpty());
    const QVariantMap& select = portal_->options[1];
    EXPECT_EQ(select.value("types"), QVariant(1u)) << "a keyboard only";
    EXPECT_EQ(select.value("persist_mode"), QVariant(2u)) << "kept until the user revokes it";
    EXPECT_FALSE(select.contains("restore_token")) << "nothing kept yet";
    EXPECT_EQ(portal_->confirmations, 1);
    EXPECT_EQ(KeptToken(), "token-1");

    // Characters beyond Latin-1 become 0x01000000 plus their code point: the euro sign U+20AC
    // gives 0x010020ac, and the emoji, a surrogate pair, becomes one key.
    EXPECT_EQ(paster->Paste(u"ä€😀"), PasteResult::Typed) << "the open session types at once";
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 12; }));
    EXPECT_EQ(std::vector<Key>(portal_->keys.begin() + 6, portal_->keys.end()),
              Typed({0xe4, 0x010020ac, 0x0101f600}));
    EXPECT_EQ(portal_->calls.size(), 3u) << "no second session";
    EXPECT_EQ(Clipboard(), QStringLiteral("the user's own")) << "typing leaves the clipboard alone";
    EXPECT_EQ(told_, 0);
}

// Busy is what lets a caller wait for the desktop instead of for a time:
// when it ends, every key has reached the portal.
TEST_F(PortalPasterTest, BusyUntilTheLastKeyIsAnswered)
{
    auto paster = MakePaster();
    EXPECT_FALSE(paster->Busy());
    ASSERT_EQ(paster->Paste(u"ab"), PasteResult::Pending);
    EXPECT_TRUE(paster->Busy()) << "the session opens";
    // Busy covers both opening the session and the key calls still unanswered.
    ASSERT_TRUE(RunEventsUntil([&] { return !paster->Busy(); }));
    EXPECT_EQ(portal_->keys, Typed({'a', 'b'}));

    ASSERT_EQ(paster->Paste(u"c"), PasteResult::Typed);
    EXPECT_TRUE(paster->Busy()) << "the keys are not yet answered";
    ASSERT_TRUE(RunEventsUntil([&] { return !paster->Busy(); }));
    EXPECT_EQ(portal_->keys, Typed({'a', 'b', 'c'}));
}

TEST_F(PortalPasterTest, TextStillWaitingAtTheEndGoesToTheClipboard)
{
    // -1 leaves Start unanswered, so both texts stay queued behind the user's decision.
    portal_->answers["Start"] = -1;
    auto paster = MakePaster();
    ASSERT_EQ(paster->Paste(u"first"), PasteResult::Pending);
    ASSERT_EQ(paster->Paste(u"late"), PasteResult::Pending);
    // Three calls means the Start request is out and waiting.
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->calls.size() == 3; }));
    EXPECT_TRUE(paster->Busy()) << "the user has not answered yet";
    // Destroying the paster with text still queued leaves the latest text on the clipboard without
    // calling the callback and closes what it opened.
    paster.reset();
    EXPECT_EQ(Clipboard(), QStringLiteral("late"));
    EXPECT_EQ(told_, 0) << "nobody is left to tell";
    // Two closes, the waiting Start request first and then the session.
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->closed.size() == 2; }));
    EXPECT_TRUE(portal_->closed[0].contains("/request/")) << "the question to the user is withdrawn";
    EXPECT_TRUE(portal_->keys.empty());
}

TEST_F(PortalPasterTest, KeptTokenStartsTheNextRunWithoutAskingAgain)
{
    {
        auto first = MakePaster();
        // Leaving the block destroys the paster, which closes its session.
        first->Paste(u"a");
        ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 2; }));
    }
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->closed.size() == 1; }))
        << "the session ends with its paster";
    EXPECT_TRUE(portal_->closed[0].contains("/session/"));

    auto second = MakePaster();
    second->Paste(u"b");
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 4; }));
    // Calls 3 to 5 belong to the second paster, and options[4] is its SelectDevices, carrying the
    // token the first run kept.
    ASSERT_EQ(portal_->calls.size(), 6u);
    EXPECT_EQ(portal_->options[4].value("restore_token").toString(), "token-1");
    EXPECT_EQ(portal_->confirmations, 1) << "the user confirmed once";
    EXPECT_EQ(KeptToken(), "token-2") << "a token serves once: the fresh one replaces it";
}

TEST_F(PortalPasterTest, RefusedTokenIsDroppedAndTheUserAskedOnce)
{
    std::filesystem::create_directories(folder_.Path() / "data");
    std::ofstream(tokenPath_) << "expired\n";
    portal_->refuseUnknownTokens = true;
    auto paster = MakePaster();
    paster->Paste(u"x");
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 2; }));
    // The first attempt offers the kept token and is refused; the paster starts over without it,
    // and the user confirms only that once.
    EXPECT_EQ(portal_->calls, (std::vector<QString>{"CreateSession", "SelectDevices", "Start", "CreateSession",
                                                    "SelectDevices", "Start"}));
    EXPECT_EQ(portal_->options[1].value("restore_token").toString(), "expired");
    EXPECT_FALSE(portal_->options[4].contains("restore_token"));
    EXPECT_EQ(portal_->confirmations, 1);
    EXPECT_EQ(KeptToken(), "token-1");
    EXPECT_EQ(told_, 0);
}

TEST_F(PortalPasterTest, UserCancellingDespiteAKeptTokenIsNotAskedAgain)
{
    std::filesystem::create_directories(folder_.Path() / "data");
    std::ofstream(tokenPath_) << "revoked\n";
    // Response 1 on Start is a user cancel, given here even though a token was offered.
    portal_->answers["Start"] = 1;
    auto paster = MakePaster();
    paster->Paste(u"x");
    ASSERT_TRUE(RunEventsUntil([&] { return told_ > 0; }));
    EXPECT_EQ(portal_->calls, (std::vector<QString>{"CreateSession", "SelectDevices", "Start"}));
    // Once the user has cancelled, the paster stops asking the portal and only fills the
    // clipboard.
    EXPECT_EQ(paster->Paste(u"y"), PasteResult::OnClipboardOnly);
    EXPECT_EQ(Clipboard(), QStringLiteral("y"));
}

TEST_F(PortalPasterTest, TextsPastedWhileTheUserConfirmsAreTypedInOrder)
{
    auto paster = MakePaster();
    EXPECT_EQ(paster->Paste(u"a"), PasteResult::Pending);
    // Both texts queue while the session opens and are then typed in paste order.
    EXPECT_EQ(paster->Paste(u"b"), PasteResult::Pending);
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 4; }));
    EXPECT_EQ(portal_->keys, Typed({'a', 'b'}));
    EXPECT_EQ(portal_->calls.size(), 3u);
}

// One way the portal fails: which method answers with which response code, and whether the paster
// should give up on the portal for the rest of the run.
struct Refusal {
    const char* name;
    const char* method;
    int code;            // -1: no answer at all
    bool declinedForRun; // later pastes skip the portal
};

// Shows the case's name in gtest output.
void PrintTo(const Refusal& refusal, std::ostream* out)
{
    *out << refusal.name;
}

class PortalRefusalTest : public PortalPasterTest, public testing::WithParamInterface<Refusal> {};

TEST_P(PortalRefusalTest, TextWaitsOnTheClipboardAndTheUserIsTold)
{
    const Refusal& refusal = GetParam();
    portal_->answers[refusal.method] = refusal.code;
    // Short waits only where the portal stays silent, so that a slow answer
    // is never taken for none.
    const auto wait = refusal.code < 0 ? 100ms : 10000ms;
    auto paster = MakePaster({wait, wait});
    ASSERT_EQ(paster->Paste(u"first"), PasteResult::Pending);
    ASSERT_EQ(paster->Paste(u"second"), PasteResult::Pending);
    // Two queued texts still bring a single notice, and only the later text is left on the
    // clipboard.
    ASSERT_TRUE(RunEventsUntil([&] { return told_ > 0; }));
    EXPECT_EQ(told_, 1);
    EXPECT_FALSE(paster->Busy()) << "nothing waits for the portal any more";
    EXPECT_EQ(Clipboard(), QStringLiteral("second")) << "the latest text waits for the user";
    EXPECT_TRUE(portal_->keys.empty());
    // No token is kept when the session never started.
    EXPECT_FALSE(std::filesystem::exists(tokenPath_));
    if (refusal.code < 0) {
        ASSERT_TRUE(RunEventsUntil([&] { return !portal_->closed.empty(); }));
        EXPECT_TRUE(portal_->closed[0].contains("/request/")) << "the unanswered request is withdrawn";
    }

    // With the answers cleared the portal succeeds from here on, which shows whether the failure
    // sticks.
    portal_->answers.clear();
    const size_t asked = portal_->calls.size();
    if (refusal.declinedForRun) {
        EXPECT_EQ(paster->Paste(u"third"), PasteResult::OnClipboardOnly);
        EXPECT_EQ(Clipboard(), QStringLiteral("third"));
        EXPECT_EQ(portal_->calls.size(), asked) << "the user is not asked again at every key";
    } else {
        EXPECT_EQ(paster->Paste(u"third"), PasteResult::Pending) << "a passing failure is tried again";
        // Ten events are the five characters of third alone: the earlier texts stayed on the
        // clipboard and are not typed afterwards.
        ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 10; }));
    }
}

// Codes 1 and 2 follow the portal's response codes for a user cancel and any other failure; only
// the user's decline on Start holds for the run, and every other failure is retried at the next
// paste.
INSTANTIATE_TEST_SUITE_P(Portal, PortalRefusalTest,
                         testing::Values(Refusal{"SessionFailed", "CreateSession", 2, false},
                                         Refusal{"DevicesFailed", "SelectDevices", 2, false},
                                         Refusal{"UserDeclined", "Start", 1, true},
                                         Refusal{"StartFailed", "Start", 2, false},
                                         Refusal{"NoAnswerToCreate", "CreateSession", -1, false},
                                         Refusal{"UserNeverAnswers", "Start", -1, false}),
                         [](const testing::TestParamInfo<Refusal>& info) { return info.param.name; });

TEST_F(PortalPasterTest, NoPortalLeavesTheTextOnTheClipboard)
{
    // Even with no portal on the bus the first paste reports Pending; the fallback shows only
    // later through told_.
    portal_.reset();
    auto paster = MakePaster();
    EXPECT_EQ(paster->Paste(u"hello"), PasteResult::Pending);
    ASSERT_TRUE(RunEventsUntil([&] { return told_ > 0; }));
    EXPECT_EQ(Clipboard(), QStringLiteral("hello"));
    EXPECT_EQ(told_, 1);
}

TEST_F(PortalPasterTest, KeysRefusedHalfwayPutTheTextOnTheClipboard)
{
    auto paster = MakePaster();
    paster->Paste(u"ok");
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 4; }));
    portal_->failKeysFrom = 7;
    EXPECT_EQ(paster->Paste(u"lost?"), PasteResult::Typed);
    ASSERT_TRUE(RunEventsUntil([&] { return told_ > 0; }));
    EXPECT_EQ(Clipboard(), QStringLiteral("lost?"));
    // All 14 events still arrive, and the loop below checks that each press is followed by its
    // release, so no key is left down.
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 14; }));
    EXPECT_EQ(told_, 1) << "one text, one word to the user";
    for (size_t i = 0; i < portal_->keys.size(); i += 2)
        EXPECT_EQ(portal_->keys[i + 1], (Key{portal_->keys[i].keysym, 0})) << "every key comes up again";

    // The failure ended the session, so the next text opens a new one: six calls in all.
    portal_->failKeysFrom = 0;
    EXPECT_EQ(paster->Paste(u"z"), PasteResult::Pending) << "a new session for the next text";
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 16; }));
    EXPECT_EQ(portal_->calls.size(), 6u);
}

TEST_F(PortalPasterTest, SessionClosedByTheDesktopIsOpenedAgainWithTheKeptToken)
{
    auto paster = MakePaster();
    paster->Paste(u"a");
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 2; }));
    portal_->CloseSessionFromDesktop();
    ASSERT_TRUE(RoundTripTo("org.freedesktop.portal.Desktop")) << "the paster has seen the session end";
    EXPECT_EQ(paster->Paste(u"b"), PasteResult::Pending);
    ASSERT_TRUE(RunEventsUntil([&] { return portal_->keys.size() == 4; }));
    EXPECT_EQ(portal_->keys.back(), (Key{'b', 0}));
    // The reopened session's SelectDevices offers the kept token, so the user is not asked again.
    EXPECT_EQ(portal_->options[4].value("restore_token").toString(), "token-1");
    EXPECT_EQ(portal_->confirmations, 1);
}

TEST(KeysymsOfText, CharactersBecomeKeysyms)
{
    // Latin-1 code points are their own keysyms and others get 0x01000000 added; CR, LF and CRLF
    // each give one Return, tab gives Tab, control characters including DEL and U+0085 are
    // dropped, and so are unpaired surrogates, leaving x.
    const struct {
        const char16_t* text;
        std::vector<uint32_t> keysyms;
    } cases[] = {
        {u"aZ 9~", {'a', 'Z', ' ', '9', '~'}},
        {u"é\u00a0ÿ", {0xe9, 0xa0, 0xff}},
        {u"€中", {0x010020ac, 0x01004e2d}},
        {u"😀", {0x0101f600}},
        {u"a\r\nb\rc\nd\te", {'a', kKeysymReturn, 'b', kKeysymReturn, 'c', kKeysymReturn, 'd', kKeysymTab, 'e'}},
        {u"\x01\x1b\x7f\u0085x", {'x'}},
        {u"\xd83dx\xde00", {'x'}},
        {u"", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(KeysymsOfText(c.text), c.keysyms) << TextToUtf8(c.text);
}

TEST(BusNotice, ShowsTheNoteUnderTheApplicationsName)
{
    StandInNotifications service;
    BusNotice notice;
    bool unanswered = false;
    notice.Show(u"Paste text", u"The text is on the clipboard.", [&] { unanswered = true; });
    EXPECT_TRUE(notice.Busy());
    ASSERT_TRUE(RunEventsUntil([&] { return !notice.Busy(); }));
    ASSERT_EQ(service.notes.size(), 1u) << "the service has the note once the call is answered";
    const StandInNotifications::Note& note = service.notes[0];
    EXPECT_EQ(note.appName, "org.orva87.Keyboard");
    EXPECT_EQ(note.icon, "org.orva87.Keyboard");
    EXPECT_EQ(note.desktopEntry, "org.orva87.Keyboard");
    EXPECT_EQ(note.summary, "Paste text");
    EXPECT_EQ(note.body, "The text is on the clipboard.");
    // Time for a wrong fallback to show itself after the reply.
    RunEventsUntil([] { return false; }, 50);
    EXPECT_FALSE(unanswered);
}

TEST(BusNotice, WithoutAServiceTheCallerIsTold)
{
    BusNotice notice;
    bool unanswered = false;
    notice.Show(u"a", u"b", [&] { unanswered = true; });
    // With no service the call fails, which runs the callback and also ends Busy.
    EXPECT_TRUE(RunEventsUntil([&] { return unanswered; }));
    EXPECT_FALSE(notice.Busy()) << "an error is an answer too";
}

} // namespace
