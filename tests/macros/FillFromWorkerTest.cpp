#include "MacroPageSupport.h"

#include "base/Numbers.h"
#include "macros/MacroModel.h"
#include "store/ProfileDatabase.h"
#include "ui/UiCall.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// The worker fills the macro list when a keyboard becomes ready, while the
// UI thread keeps serving the list's operations.
TEST(MacroListFromWorker, FillsWhileTheUiThreadServesIt)
{
    MacroPageFixture f(2052);
    for (int i = 0; i < 5; ++i) {
        const int32_t id = f.harness.Profiles().AddMacro(u"Macro " + IntToText(i + 1));
        SaveMacroSteps(f.harness.Profiles(), id, std::vector<MacroStepEntry>{{u"A", 2, 65, i}, {u"A", 3, 65, 0}});
    }
    std::atomic<bool> done{false};
    std::thread worker([&] {
        f.harness.Links().fillMacroList();
        done = true;
    });
    EXPECT_TRUE(WaitServingUiCalls([&] { return done.load(); }, 10000));
    worker.join();
    EXPECT_EQ(f.List().GetItemCount(), 5);
    EXPECT_EQ(f.List().GetItemText(4), u"宏 5");
    EXPECT_EQ(f.List().GetCurSel(), 0);
    EXPECT_EQ(f.Steps().GetItemCount(), 2);
    EXPECT_TRUE(f.Control(macro_ids::kStepList).IsEnabled());
}

} // namespace
