/*
 * Runs two threads against one store object at once and checks that interleaved writes and reads
 * leave consistent row counts, first for the profile store and then for the light-frame store.
 * Each test opens its store in a scratch folder and lets the threads run a fixed number of rounds.
 * It joins both threads and only then checks the results on the calling thread.
 */
#include "ScratchFolder.h"
#include "store/LightFrameDatabase.h"
#include "store/ProfileDatabase.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// The UI thread and the task worker share the one connection: the UI saves
// keys and colours while the worker reads assignments and macros for an
// upload.
TEST(StoreThreads, TwoThreadsShareTheProfileConnection)
{
    ScratchFolder folder;
    ProfileDatabase& db = ProfileDatabase::Instance();
    ASSERT_TRUE(db.OpenForModel(folder.AsText(), u"ORVA 87_V1"));
    const int profile = db.AddProfile({0, u"p", 0, u"", 0});
    const int macro = db.AddMacro(u"m");
    constexpr int kRounds = 60;

    std::thread ui([&] {
        for (int i = 0; i < kRounds; ++i) {
            // key_code cycles through 4..23, so after 60 rounds each of the 20 keys on layer 0 has
            // been saved three times; the final count of 20 relies on each save replacing that
            // key's earlier row.
            db.SaveKeyAction({0, profile, 0, 4 + i % 20, 0, u"k", 3, macro, 0, 0, u"m"});
            // Clearing slot 128 before re-adding it keeps the slot at exactly the two rows checked
            // at the end, whatever the interleaving.
            db.DeleteKeyLights(128);
            db.AddKeyLights({{0, profile, 128, 4, i}, {0, profile, 128, 5, i}});
            db.SetActiveLightMode(profile, i % 3);
        }
    });
    std::thread worker([&] {
        std::vector<KeyAction> keys;
        std::vector<MacroRecord> records;
        for (int i = 0; i < kRounds; ++i) {
            db.ListKeyActions(profile, 0, keys);
            // Only this thread touches the macro's steps, so the delete-then-add pair leaves
            // exactly the two rows counted at the end.
            db.DeleteMacroRecords(macro);
            db.AddMacroRecords({{0, macro, 2, 0, 4, 1, u"d"}, {0, macro, 3, 1, 4, 1, u"u"}});
            db.ListMacroRecords(macro, records);
            db.GetActiveLightMode(profile);
        }
    });
    ui.join();
    worker.join();

    std::vector<KeyAction> keys;
    EXPECT_EQ(db.ListKeyActions(profile, 0, keys), 20);
    std::vector<KeyLight> lights;
    EXPECT_EQ(db.ListKeyLights(128, lights), 2);
    EXPECT_EQ(db.CountMacroRecords(macro), 2);
    db.CloseDatabase();
}

TEST(StoreThreads, TwoThreadsReadTheLightFrames)
{
    ScratchFolder module;
    LightFrameDatabase& store = LightFrameDatabase::Instance();
    ASSERT_TRUE(store.OpenLightFrames(module.AsText()));
    ASSERT_EQ(store.Execute("INSERT INTO t_light_frames(light_id, frameIndex, key_value, rgb_value) "
                            "VALUES (2, 0, 4, 7), (2, 1, 4, 8)"),
        0);
    // Both threads run the same lambda, each with its own vector, and every one of the 200 reads
    // must still see both rows.
    auto read = [&] {
        std::vector<LightFrame> frames;
        for (int i = 0; i < 200; ++i)
            EXPECT_EQ(store.ListLightFrames(2, frames), 2);
    };
    std::thread a(read), b(read);
    a.join();
    b.join();
}

}
