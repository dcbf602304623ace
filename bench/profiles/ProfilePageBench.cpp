#include "keys/KeyPage.h"
#include "profiles/ProfilePage.h"

#include "support/PageHarness.h"


#include <benchmark/benchmark.h>

// Showing the keys of a profile with all 87 keys assigned (on the UI thread
// at every profile switch): reading the assignments, their tips and titles.
namespace {

void ShowProfileKeys87(benchmark::State& state)
{
    PageHarness harness;
    harness.Load<ProfilePage>();
    KeyPage& page = harness.Load<KeyPage>();
    PageLinks::Call(harness.Links().loadProfileList);
    for (int key = 1; key <= 87; ++key)
        harness.Profiles().SaveKeyAction({0, 1, 0, key, 0, u"", 2 + key % 9, key, 0, 0, u"Label 标签"});
    for (auto _ : state) {
        page.ShowProfileKeys(1);
        benchmark::DoNotOptimize(page.Marks());
    }
}
BENCHMARK(ShowProfileKeys87)->Unit(benchmark::kMicrosecond);

} // namespace
