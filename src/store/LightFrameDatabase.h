#pragma once

#include "base/Text.h"
#include "store/StoreConnection.h"

#include <cstdint>
#include <vector>

// One row of the preview animation of a built-in light mode. The preview uses
// the low 8 bits of rgb_value, in the order the rows are listed.
struct LightFrame {
    int32_t frames_id = 0;
    int32_t light_id = 0; // the light mode number of the layout
    int32_t frameIndex = 0;
    int32_t key_value = 0;
    int32_t rgb_value = 0;
};

// The light-frame store shipped beside the program in
// "<module folder>/db/lightlayer_v1.data". The program only reads it; when
// the file is missing an empty store is created. One instance per process,
// independent of the selected keyboard. The application passes the platform
// layer's GetModuleFolder() to OpenLightFrames. A file larger than 256 MiB
// (the shipped store is a few MiB) is refused, as is anything that is not a
// regular file or not a sound store.
class LightFrameDatabase : public StoreConnection {
public:
    static LightFrameDatabase& Instance();

    LightFrameDatabase();

    bool OpenLightFrames(const Text& moduleFolder);
    // Empties frames, then appends the mode's rows in the order SQLite returns
    // them; the number of rows (0 when the store is not open).
    int ListLightFrames(int lightId, std::vector<LightFrame>& frames);
};
