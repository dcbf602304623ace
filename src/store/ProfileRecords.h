#pragma once

#include "base/Text.h"

#include <cstdint>

// The rows of the profile database, one record per table, members in column
// order and named after the columns. Texts are UTF-16 here and UTF-8 in the
// file.

struct ProfileInfo {
    int32_t profile = 0;
    Text name;
    int32_t status = 0; // 1 for the active profile
    // The applications that make the profile current when they get the
    // focus: application ids, one a line ("\n" between them, none after the
    // last), in the order the user gave them; empty for none. Profile files
    // leave it out (their profileinfo element has the name only, and an
    // import starts with none), so an exported file stays what every reader
    // of the format expects.
    Text app;
    int32_t type = 0;
};

// One key's assignment on one Fn layer of a profile; the meaning of the macro_*
// values depends on macro_type.
struct KeyAction {
    int32_t key_id = 0;
    int32_t profile = 0;
    int32_t fn_layer = 0;
    int32_t key_code = 0; // HID keyboard usage
    int32_t layout_value = 0;
    Text layout_desc;
    int32_t macro_type = 0;
    int32_t macro_value = 0;
    int32_t macro_value2 = 0;
    int32_t macro_value3 = 0;
    Text macro_desc;
};

// The extra data of a PC-side key action (program, web page, text).
struct KeyOtherData {
    int32_t id = 0; // the macro_value column
    Text description;
    Text parameter;
    int32_t type = 0;
};

// Ids of KeyOtherData rows: the keyboard carries them in one byte.
inline constexpr int32_t kFirstOtherDataId = 1;
inline constexpr int32_t kLastOtherDataId = 255;

// The kinds of key assignment whose macro_value is a KeyOtherData id
// (program, web page, text, profile switch).
constexpr bool IsOtherDataKind(int32_t macroType)
{
    return macroType >= 8 && macroType <= 11;
}

constexpr bool FitsOtherDataId(int32_t id)
{
    return id >= kFirstOtherDataId && id <= kLastOtherDataId;
}

// The result of ProfileDatabase::SaveOtherKeyAction.
struct OtherKeySave {
    enum Outcome { Stored, NoFreeId, Failed } outcome = Failed;
    int32_t key_id = 0;
    int32_t other_id = 0;
};

struct MacroInfo {
    int32_t macro_id = 0;
    Text name;
    int32_t link_count = 0;
    int32_t play_times = 0;
    int32_t delay_type = 0;
    int32_t delay_time = 0;
};

// One step of a macro.
struct MacroRecord {
    int32_t record_id = 0;
    int32_t macro_id = 0;
    int32_t type = 0;
    int32_t record_index = 0;
    int32_t value = 0;
    int32_t delay_time = 0;
    Text desc;
};

// The settings of one light mode of a profile.
struct LightSetting {
    int32_t light_id = 0;
    int32_t profile = 0;
    Text name;
    int32_t mode = 0;
    int32_t brightness = 0;
    int32_t speed = 0;
    int32_t direction = 0;
    int32_t colorful = 0;
    int32_t colorindex = 0;
    int32_t color_value = 0;
    int32_t config_func = 0;
    int32_t reserved = 0;
    int32_t status = 0; // 1 for the active mode
};

// One key's colour in a custom light slot: light_id is 128 + the slot (0..2).
struct KeyLight {
    int32_t keylight_id = 0;
    int32_t profile = 0;
    int32_t light_id = 0;
    int32_t key_code = 0;
    int32_t key_rgb = 0;
};
