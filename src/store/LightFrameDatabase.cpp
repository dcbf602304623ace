/*
 * Opens the shipped light-frame store once per process and lists a light mode's preview rows; each
 * public call takes the connection's lock for its whole length.
 */
#include "store/LightFrameDatabase.h"

#include "store/StatementSteps.h"

#include <array>

namespace {

// 256 MiB, the size above which the file is refused.
constexpr uint64_t kMaxStoreBytes = uint64_t{256} << 20;

// IF NOT EXISTS lets these statements run against a store that already has the tables without
// failing.
constexpr std::array kFrameSchema = {
    "CREATE TABLE IF NOT EXISTS t_default_light_frames(frames_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "light_id INTEGER, frameIndex INTEGER, key_value INTEGER, rgb_value INTEGER)",
    "CREATE TABLE IF NOT EXISTS t_light_frames(frames_id INTEGER PRIMARY KEY AUTOINCREMENT, "
    "light_id INTEGER, frameIndex INTEGER, key_value INTEGER, rgb_value INTEGER)",
    "CREATE INDEX IF NOT EXISTS led_frames_index ON t_light_frames(frames_id)",
};

}

LightFrameDatabase::LightFrameDatabase() : StoreConnection("light frames", kMaxStoreBytes)
{
    // The store is read only for previews: its full check waits for the
    // first one instead of holding up every start.
    DeferQuickCheck();
}

LightFrameDatabase& LightFrameDatabase::Instance()
{
    static LightFrameDatabase instance;
    return instance;
}

bool LightFrameDatabase::OpenLightFrames(const Text& moduleFolder)
{
    std::lock_guard lock(lock_);
    return OpenOrCreateLocked(JoinToFolder(moduleFolder, u"db/lightlayer_v1.data"), kFrameSchema);
}

int LightFrameDatabase::ListLightFrames(int lightId, std::vector<LightFrame>& frames)
{
    std::lock_guard lock(lock_);
    frames.clear();
    // When CheckedLocked fails, the result is 0 with frames already emptied.
    if (!CheckedLocked())
        return 0;
    return ReadRows(*this, "SELECT * FROM t_light_frames WHERE light_id = ?",
        [&](SQLiteStatement& s) { s.BindInt(1, lightId); },
        [&](const SQLiteStatement& row) {
            // Columns are taken by position from SELECT *, so they follow the table's column
            // order: frames_id, light_id, frameIndex, key_value, rgb_value.
            frames.push_back({row.ColumnInt(0), row.ColumnInt(1), row.ColumnInt(2), row.ColumnInt(3),
                row.ColumnInt(4)});
        });
}
