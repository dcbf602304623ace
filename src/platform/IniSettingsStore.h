#pragma once

#include "platform/SettingsStore.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Settings kept as "name=value" lines (UTF-8) in one file, by default
// "$XDG_CONFIG_HOME/<brand folder word>/settings.ini". The file stands for the
// settings key: "the key exists" means the file exists, "the key can't be
// opened" means the file exists but can't be read and written. Writes replace
// the file atomically (temporary file + rename), so a crash never leaves a
// half-written store.
class IniSettingsStore : public SettingsStore {
public:
    explicit IniSettingsStore(std::string path);

    // "$XDG_CONFIG_HOME/<brand folder word>/settings.ini", with
    // XDG_CONFIG_HOME defaulting to ~/.config.
    static std::string DefaultPath();

    int32_t ReadSettingInt(const Text& name) override;
    void WriteSettingString(const Text& name, const Text& value) override;
    int32_t ReadLanguageSetting() override;
    void WriteLanguageSetting(int32_t id) override;

    const std::string& Path() const { return path_; }

private:
    using Entries = std::vector<std::pair<std::string, std::string>>;
    enum class OpenResult { Opened, Missing, Denied };

    OpenResult Open(Entries& entries) const;
    bool Create() const;
    bool Save(const Entries& entries) const;
    std::optional<int32_t> ReadOpened(const Text& name, bool& created);

    std::string path_;
};
