#pragma once

#include <span>

// The statements that create the profile database, in order. The schema is
// the stored format: tables, columns and indexes must stay as they are.
std::span<const char* const> ProfileSchemaStatements();

struct DefaultSetting {
    const char* key;
    const char* value;
};

// The settings rows of profile 1 that a new database receives.
std::span<const DefaultSetting> DefaultSettings();
