/*
 * Drives the wlroots focus source against ToplevelCompositor. Each test runs the compositor in a
 * temporary runtime folder with the surrounding session's Wayland variables cleared, and points
 * WAYLAND_DISPLAY at it. It then scripts toplevels and compares what the focus and gone listeners
 * received with what it expects. Trace lines are captured into traceLines so that tests can check
 * why a source was refused or stopped. Calling Sync before a source is created makes the scripted
 * toplevels visible when it starts, and RunUntil pumps events until the awaited report arrives.
 */
#include "platform/WlrFocusSource.h"

#include "base/Trace.h"
#include "platform/RunUntil.h"
#include "platform/ToplevelCompositor.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>

namespace {

using namespace std::chrono_literals;

// Filled by the trace sink and cleared in SetUp; shared by every test in this file.
std::vector<std::string> traceLines;

void RecordTrace(std::string_view line)
{
    traceLines.emplace_back(line);
}

// Records each focus report as its id list and counts gone calls; the listeners capture this, so a
// Reports must outlive the source started with them.
struct Reports {
    std::vector<std::vector<std::string>> focus;
    int gone = 0;

    FocusSource::FocusListener OnFocus()
    {
        return [this](const FocusedApplication& app) { focus.push_back(app.ids); };
    }
    FocusSource::GoneListener OnGone()
    {
        return [this] { ++gone; };
    }
};

class WlrFocusSourceTest : public testing::Test {
protected:
    void SetUp() override
    {
        traceLines.clear();
        // Trace is switched on and routed to RecordTrace for each test, and switched off again in
        // TearDown.
        SetTraceEnabledForTest(true);
        SetTraceSinkForTest(&RecordTrace);
    }
    void TearDown() override
    {
        SetTraceSinkForTest(nullptr);
        SetTraceEnabledForTest(false);
    }

    ToplevelCompositor& StartCompositor(bool offerList = true)
    {
        // emplace destroys any earlier compositor before starting the new one; if it is not
        // listening, the test fails but the reference is still returned.
        compositor_.emplace(offerList);
        EXPECT_TRUE(compositor_->Listening());
        display_.emplace("WAYLAND_DISPLAY", compositor_->Socket().c_str());
        return *compositor_;
    }

    bool TraceSays(std::string_view text) const
    {
        for (const auto& line : traceLines) {
            if (line.find(text) != std::string::npos)
                return true;
        }
        return false;
    }

    TempFolder runtime_;
    ScopedEnv runtimeEnv_{"XDG_RUNTIME_DIR", runtime_.Path().c_str()};
    // These two are cleared so that nothing from the surrounding session is found;
    // NoSourceWithoutTheToplevelList depends on that.
    ScopedEnv socketEnv_{"WAYLAND_SOCKET", nullptr};
    ScopedEnv noDisplay_{"WAYLAND_DISPLAY", nullptr};
    // Declared in this order so that the compositor outlives the variable.
    std::optional<ToplevelCompositor> compositor_;
    std::optional<ScopedEnv> display_;
};

// One scripted change on the compositor and the report it must cause:
// nullopt for none, an empty list for "no application".
struct Step {
    enum Kind { Open, SetAppId, Activate, Close } kind;
    int id;
    std::string appId;
    std::optional<std::vector<std::string>> report;
};

struct FocusCase {
    const char* name;
    std::vector<Step> before; // done before the source connects
    // What Start must report before it returns, or nullopt when nothing is activated at start.
    std::optional<std::vector<std::string>> atStart;
    std::vector<Step> steps;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const FocusCase& c, std::ostream* os)
{
    *os << c.name;
}

using Ids = std::vector<std::string>;
const Ids kNone;

// Far longer than usual app ids, to show that an id is not cut short.
const std::string kLongId(3000, 'x');

// In the fourth case, setting the same app id again must report nothing. In the fifth, closing an
// unfocused toplevel reports nothing, while closing the focused one reports no application. The
// last case expects the lone 0xff byte replaced by a three-byte sequence and the rest kept.
const FocusCase kFocusCases[] = {
    {"focus moves between applications in order",
     {{Step::Open, 1, "alpha", {}}, {Step::Open, 2, "beta", {}}},
     {},
     {{Step::Activate, 1, "", Ids{"alpha"}},
      {Step::Activate, 2, "", Ids{"beta"}},
      {Step::Activate, 1, "", Ids{"alpha"}},
      {Step::Open, 3, "gamma", {}},
      {Step::Activate, 3, "", Ids{"gamma"}}}},
    {"the application focused at start is reported first",
     {{Step::Open, 1, "alpha", {}}, {Step::Open, 2, "beta", {}}, {Step::Activate, 2, "", {}}},
     Ids{"beta"},
     {{Step::Activate, 1, "", Ids{"alpha"}}}},
    {"a toplevel without app id is no application until it names one",
     {{Step::Open, 1, "alpha", {}}, {Step::Open, 2, "", {}}},
     {},
     {{Step::Activate, 1, "", Ids{"alpha"}},
      {Step::Activate, 2, "", kNone},
      {Step::SetAppId, 2, "late", Ids{"late"}},
      {Step::Activate, 1, "", Ids{"alpha"}}}},
    {"the focused toplevel changing its app id",
     {{Step::Open, 1, "alpha", {}}},
     {},
     {{Step::Activate, 1, "", Ids{"alpha"}},
      {Step::SetAppId, 1, "alpha", {}},
      {Step::SetAppId, 1, "omega", Ids{"omega"}}}},
    {"closing the focused toplevel leaves no application",
     {{Step::Open, 1, "alpha", {}}, {Step::Open, 2, "beta", {}}, {Step::Open, 3, "gamma", {}}},
     {},
     {{Step::Activate, 2, "", Ids{"beta"}},
      {Step::Close, 3, "", {}},
      {Step::Close, 2, "", kNone},
      {Step::Activate, 1, "", Ids{"alpha"}}}},
    {"app ids that are not UTF-8 or very long arrive whole and well-formed",
     {{Step::Open, 1, "bad\xff" "id", {}}, {Step::Open, 2, kLongId, {}}},
     {},
     {{Step::Activate, 1, "", Ids{"bad\xef\xbf\xbd" "id"}}, {Step::Activate, 2, "", Ids{kLongId}}}},
};

class WlrFocusSequenceTest : public WlrFocusSourceTest, public testing::WithParamInterface<FocusCase> {
protected:
    // Each step only posts to the compositor; the report it causes arrives later through the event
    // loop.
    void Apply(const Step& step)
    {
        switch (step.kind) {
        case Step::Open:
            return compositor_->Open(step.id, step.appId);
        case Step::SetAppId:
            return compositor_->SetAppId(step.id, step.appId);
        case Step::Activate:
            return compositor_->Activate(step.id);
        case Step::Close:
            return compositor_->Close(step.id);
        }
    }
};

TEST_P(WlrFocusSequenceTest, ReportsEachChangeOfTheFocusedApplication)
{
    const FocusCase& c = GetParam();
    StartCompositor();
    for (const Step& step : c.before)
        Apply(step);
    // Without Sync, the source could connect before the earlier steps were carried out and miss
    // them.
    ASSERT_TRUE(compositor_->Sync());
    auto source = CreateWlrFocusSource();
    ASSERT_NE(source, nullptr);
    EXPECT_STREQ(source->Name(), "wlroots");
    Reports reports;
    ASSERT_TRUE(source->Start(reports.OnFocus(), reports.OnGone()));
    std::vector<Ids> expected;
    if (c.atStart)
        expected.push_back(*c.atStart);
    EXPECT_EQ(reports.focus, expected);

    // A step without a report of its own is checked by the next one that has
    // one: anything reported in between shows up out of place.
    for (const Step& step : c.steps) {
        Apply(step);
        if (!step.report)
            continue;
        expected.push_back(*step.report);
        // The result of RunUntil is not checked: a timeout shows up as the mismatch on the next
        // line.
        RunUntil([&] { return reports.focus.size() >= expected.size(); });
        ASSERT_EQ(reports.focus, expected) << "after the step for toplevel " << step.id;
    }
    EXPECT_EQ(reports.gone, 0);
}

INSTANTIATE_TEST_SUITE_P(Scripts, WlrFocusSequenceTest, testing::ValuesIn(kFocusCases),
                         [](const testing::TestParamInfo<FocusCase>& info) {
                             // gtest test names allow only letters, digits and underscores, so
                             // every other character becomes '_': "focus moves between
                             // applications in order" becomes
                             // "focus_moves_between_applications_in_order".
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c)
                                 name += std::isalnum(static_cast<unsigned char>(*c)) ? *c : '_';
                             return name;
                         });

TEST_F(WlrFocusSourceTest, OpenApplicationsListsEachAppIdOfOpenToplevelsOnce)
{
    ToplevelCompositor& compositor = StartCompositor();
    compositor.Open(1, "alpha");
    compositor.Open(2, "beta");
    // Two toplevels share alpha and one has no app id, so the list names alpha once and leaves out
    // the nameless one.
    compositor.Open(3, "alpha");
    compositor.Open(4, "");
    ASSERT_TRUE(compositor.Sync());
    auto source = CreateWlrFocusSource();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->OpenApplications(), (Ids{"alpha", "beta"}));

    Reports reports;
    ASSERT_TRUE(source->Start(reports.OnFocus(), reports.OnGone()));
    compositor.Activate(2);
    ASSERT_TRUE(RunUntil([&] { return reports.focus.size() == 1; }));
    // Closing the focused beta reports an empty list and drops beta from the open applications.
    compositor.Close(2);
    ASSERT_TRUE(RunUntil([&] { return reports.focus.size() == 2; }));
    EXPECT_EQ(source->OpenApplications(), Ids{"alpha"});
    compositor.Open(5, "delta");
    compositor.Activate(5);
    ASSERT_TRUE(RunUntil([&] { return reports.focus.size() == 3; }));
    EXPECT_EQ(reports.focus, (std::vector<Ids>{{"beta"}, {}, {"delta"}}));
    EXPECT_EQ(source->OpenApplications(), (Ids{"alpha", "delta"}));
}

// The compositor ending and the compositor withdrawing the list both stop the
// source: one onGone, nothing after, and the source can still be destroyed.
TEST_F(WlrFocusSourceTest, ReportsTheCompositorGoingOnceAndNothingAfter)
{
    // Both ways run in one test, each with a fresh compositor, source and display variable.
    for (bool ending : {true, false}) {
        SCOPED_TRACE(ending ? "compositor ends" : "list finished");
        traceLines.clear();
        ToplevelCompositor& compositor = StartCompositor();
        compositor.Open(1, "alpha");
        ASSERT_TRUE(compositor.Sync());
        auto source = CreateWlrFocusSource();
        ASSERT_NE(source, nullptr);
        Reports reports;
        ASSERT_TRUE(source->Start(reports.OnFocus(), reports.OnGone()));
        compositor.Activate(1);
        ASSERT_TRUE(RunUntil([&] { return reports.focus.size() == 1; }));

        if (ending)
            compositor.End();
        else
            compositor.Finish();
        ASSERT_TRUE(RunUntil([&] { return reports.gone == 1; }));
        EXPECT_TRUE(TraceSays(ending ? "the compositor is gone" : "closed the toplevel list"));
        // After Finish the compositor is still running, so activating again checks that nothing
        // more is reported once gone was.
        if (!ending)
            compositor.Activate(1);
        // Give a second onGone or a late report the chance to show.
        RunUntil([] { return false; }, 100ms);
        EXPECT_EQ(reports.gone, 1);
        EXPECT_EQ(reports.focus.size(), 1u);
        // Torn down source first, then the display variable, then the compositor, before the next
        // round starts another.
        source.reset();
        display_.reset();
        compositor_.reset();
    }
}

// Whoever follows the focus may drop the source from inside its listener.
TEST_F(WlrFocusSourceTest, ListenersMayDestroyTheSource)
{
    ToplevelCompositor& compositor = StartCompositor();
    compositor.Open(1, "alpha");
    compositor.Open(2, "beta");
    ASSERT_TRUE(compositor.Sync());
    auto source = CreateWlrFocusSource();
    ASSERT_NE(source, nullptr);
    int focusCalls = 0;
    ASSERT_TRUE(source->Start([&](const FocusedApplication&) {
        ++focusCalls;
        // The source is destroyed inside its own listener; the wait below ends once the pointer is
        // null.
        source.reset();
    }, [] {}));
    compositor.Activate(2);
    ASSERT_TRUE(RunUntil([&] { return source == nullptr; }));

    source = CreateWlrFocusSource();
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->Start([&](const FocusedApplication&) { ++focusCalls; }, [&] { source.reset(); }));
    // beta is still activated from before, so Start reports it at once and the count reaches 2
    // before any change.
    EXPECT_EQ(focusCalls, 2); // beta, focused at start
    compositor.End();
    ASSERT_TRUE(RunUntil([&] { return source == nullptr; }));
}

TEST_F(WlrFocusSourceTest, NoSourceWithoutTheToplevelList)
{
    auto source = CreateWlrFocusSource();
    EXPECT_EQ(source, nullptr);
    // The fixture cleared WAYLAND_DISPLAY and WAYLAND_SOCKET, so there is no session to join.
    EXPECT_TRUE(TraceSays("not a Wayland session"));

    // A display name with no socket behind it fails at connect.
    ScopedEnv missing("WAYLAND_DISPLAY", "no-such-display");
    EXPECT_EQ(CreateWlrFocusSource(), nullptr);
    EXPECT_TRUE(TraceSays("cannot connect"));

    // Without the global the connection succeeds, but the list is missing.
    StartCompositor(ToplevelCompositor::kWithoutList);
    EXPECT_EQ(CreateWlrFocusSource(), nullptr);
    EXPECT_TRUE(TraceSays("offers no foreign toplevel list"));
}

} // namespace
