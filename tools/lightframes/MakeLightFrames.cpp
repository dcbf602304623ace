// Builds the light-frame store "db/lightlayer_v1.data" of the module folder:
// the preview animation of every built-in light mode of the given layouts.
//
//   make_light_frames <module folder> <layout file>...
//
// Frames are stored per mode number. For each frame, one row per key of the
// layout in file order, the same order the keyboard pictures get their keys;
// the picture plays a mode's rows as frames of one byte per key. A byte holds
// the key's hue in its high four bits (sixteen steps around the colour wheel)
// and its level in the low four bits (0 is dark). The first layout that lists
// a mode number supplies the keys for it.
//
// The output is rebuilt from nothing on every run and holds no time or random
// state, so the same layouts always give the same file.

#include "base/Text.h"
#include "definitions/LayoutDefinition.h"
#include "definitions/LayoutKeys.h"
#include "store/LightFrameDatabase.h"
#include "store/SQLiteStatement.h"

#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 32;
constexpr double kPi = 3.14159265358979323846;

// A key's centre, scaled to 0..1 across the board.
struct KeySpot {
    uint32_t code = 0;
    double x = 0;
    double y = 0;
};

uint8_t Frame(int hue, double level)
{
    const int l = std::clamp(static_cast<int>(std::lround(level * 15.0)), 0, 15);
    return static_cast<uint8_t>(((hue & 0x0F) << 4) | l);
}

// A fixed sequence, so that the "random" effects are the same on every build.
uint32_t Scramble(uint32_t value)
{
    value ^= value >> 16;
    value *= 0x7FEB352Du;
    value ^= value >> 15;
    value *= 0x846CA68Bu;
    value ^= value >> 16;
    return value;
}

constexpr int kAccentHue = 9; // the blue of the program's accent

using Effect = std::function<uint8_t(const KeySpot& key, size_t index, int frame)>;

struct EffectPlan {
    int frames = kFrames;
    Effect effect;
};

// The effects by the mode numbers of the shipped layouts; another number gets
// a sweep, so that no built-in mode is without a preview.
EffectPlan PlanFor(int32_t mode)
{
    switch (mode) {
    case 1: // static: one colour, one frame
        return {1, [](const KeySpot&, size_t, int) { return Frame(kAccentHue, 1.0); }};
    case 2: // breathing
        return {kFrames, [](const KeySpot&, size_t, int f) {
                    return Frame(kAccentHue, 0.5 - 0.5 * std::cos(2 * kPi * f / kFrames));
                }};
    case 3: // wave: a rainbow running from left to right
        return {kFrames, [](const KeySpot& k, size_t, int f) {
                    const int hue = static_cast<int>(std::floor(16.0 * (k.x - double(f) / kFrames) + 32.0)) % 16;
                    return Frame(hue, 1.0);
                }};
    case 4: // reactive: rings spreading from two presses
        return {kFrames, [](const KeySpot& k, size_t, int f) {
                    const struct { double x, y; int start, hue; } presses[] = {{0.3, 0.55, 0, 0}, {0.72, 0.4, 16, 5}};
                    double best = 0;
                    int hue = 0;
                    for (const auto& p : presses) {
                        const int age = (f - p.start + kFrames) % kFrames;
                        const double radius = age * 0.045;
                        const double d = std::hypot((k.x - p.x) * 2.6, k.y - p.y);
                        const double level = std::max(0.0, 1.0 - std::abs(d - radius) * 6.0) * (1.0 - age / 20.0);
                        if (level > best) {
                            best = level;
                            hue = p.hue;
                        }
                    }
                    return Frame(hue, best);
                }};
    case 5: // spectrum cycle: the whole board through the colour wheel
        return {kFrames, [](const KeySpot&, size_t, int f) { return Frame(f / 2, 1.0); }};
    case 6: // starlight: keys twinkle in their own colour and time
        return {kFrames, [](const KeySpot& k, size_t, int f) {
                    const uint32_t r = Scramble(k.code * 2654435761u + 17);
                    const int start = static_cast<int>(r % kFrames);
                    const int length = 6 + static_cast<int>((r >> 8) % 6);
                    const int age = (f - start + kFrames) % kFrames;
                    if ((r >> 16) % 3 != 0 || age >= length)
                        return Frame(0, 0.0);
                    return Frame(static_cast<int>((r >> 20) % 16), std::sin(kPi * (age + 0.5) / length));
                }};
    default: // a bar sweeping across the board
        return {kFrames, [](const KeySpot& k, size_t, int f) {
                    const double d = std::abs(k.x - double(f) / (kFrames - 1));
                    return Frame(kAccentHue, std::max(0.0, 1.0 - d * 6.0));
                }};
    }
}

std::vector<KeySpot> SpotsOf(const LayoutKeys& layout)
{
    int32_t width = 1;
    int32_t height = 1;
    for (const LayoutKey& key : layout.keys) {
        width = std::max(width, key.rect.right);
        height = std::max(height, key.rect.bottom);
    }
    std::vector<KeySpot> spots;
    for (const LayoutKey& key : layout.keys) {
        spots.push_back({key.code, (key.rect.left + key.rect.right) / 2.0 / width,
                         (key.rect.top + key.rect.bottom) / 2.0 / height});
    }
    return spots;
}

bool IsBuiltIn(const LightModeEntry& mode)
{
    return (mode.attribute & (kLightModeCustom | kLightModeMusic)) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <module folder> <layout file>...\n", argv[0]);
        return 2;
    }
    const std::filesystem::path folder = argv[1];
    std::error_code error;
    std::filesystem::create_directories(folder / "db", error);
    const std::filesystem::path file = folder / "db" / "lightlayer_v1.data";
    std::filesystem::remove(file, error);

    LightFrameDatabase store;
    if (!store.OpenLightFrames(Utf8ToText(folder.string()))) {
        std::fprintf(stderr, "cannot create %s\n", file.c_str());
        return 1;
    }
    store.Execute("BEGIN");
    SQLiteStatement insert;
    std::set<int32_t> done;
    int rows = 0;
    for (int i = 2; i < argc; ++i) {
        LayoutDefinition definition;
        const Text path = Utf8ToText(argv[i]);
        const LayoutCapabilitiesRead read = ReadLayoutCapabilities(path, definition);
        const std::vector<KeySpot> spots = SpotsOf(ReadLayoutKeys(path));
        if (!read.lightRead || spots.empty()) {
            std::fprintf(stderr, "%s: no light modes or no keys\n", argv[i]);
            return 1;
        }
        for (const LightModeEntry& mode : definition.lightModes) {
            if (!IsBuiltIn(mode) || !done.insert(mode.mode).second)
                continue;
            const EffectPlan plan = PlanFor(mode.mode);
            for (int frame = 0; frame < plan.frames; ++frame) {
                for (size_t k = 0; k < spots.size(); ++k) {
                    store.Prepare(insert,
                                  "INSERT INTO t_light_frames(light_id, frameIndex, key_value, rgb_value) "
                                  "VALUES (?, ?, ?, ?)");
                    insert.BindInt(1, mode.mode);
                    insert.BindInt(2, frame);
                    insert.BindInt(3, static_cast<int>(spots[k].code));
                    insert.BindInt(4, plan.effect(spots[k], k, frame));
                    if (insert.Step() != SQLITE_DONE) {
                        std::fprintf(stderr, "cannot write the frames of mode %d\n", mode.mode);
                        return 1;
                    }
                    ++rows;
                }
            }
        }
    }
    insert.Finalize();
    if (store.Execute("COMMIT") != SQLITE_OK || rows == 0) {
        std::fprintf(stderr, "no frames written\n");
        return 1;
    }
    return 0;
}
