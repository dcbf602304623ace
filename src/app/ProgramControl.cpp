/*
 * Carries out outside control requests on the main window. Queries read the profile database and
 * the window's selection; changes go through ProfilePage, LightingPage and FocusFollowPage, found
 * among the window's page modules by type. Each change first checks what it needs (a connected
 * keyboard, an existing profile, a value in range, an absolute path) and otherwise returns a
 * failed ControlResult with an error kind and a message; an empty result means success.
 */
#include "app/ProgramControl.h"

#include "app/KeyboardDlg.h"
#include "app/ProgramEntry.h"
#include "app/AppContext.h"
#include "base/Numbers.h"
#include "lighting/LightSettings.h"
#include "lighting/LightingPage.h"
#include "profiles/AppIds.h"
#include "profiles/FocusFollowPage.h"
#include "profiles/ProfileFile.h"
#include "profiles/ProfilePage.h"
#include "store/ProfileDatabase.h"

#include <filesystem>
#include <system_error>

namespace {

ControlResult NoKeyboard()
{
    return ControlResult::Fail(ControlError::NoKeyboard, "no keyboard is connected");
}

ControlResult NoSuchProfile(int32_t id)
{
    return ControlResult::Fail(ControlError::NoSuchProfile, "there is no profile with the id " + std::to_string(id));
}

// Walks the modules in composition order and returns the first of the asked type, or nullptr when
// the window has none.
template <typename Page>
Page* FindPage(KeyboardDlg& window)
{
    for (const auto& module : window.Pages().All()) {
        if (auto* page = dynamic_cast<Page*>(module.get()))
            return page;
    }
    return nullptr;
}

} // namespace

ProgramControl::ProgramControl(KeyboardDlg& window) : window_(window) {}

bool ProgramControl::Connected() const
{
    // Connected needs both a present keyboard and a selected device position of zero or more.
    return window_.KeyboardPresent() && window_.SelectedDevicePosition() >= 0;
}

ProfilePage* ProgramControl::Profiles() const
{
    return FindPage<ProfilePage>(window_);
}

LightingPage* ProgramControl::Lighting() const
{
    return FindPage<LightingPage>(window_);
}

ControlState ProgramControl::State()
{
    ControlState state;
    const SelectionState selection = window_.GetSelection().Get();
    ProfileDatabase& db = window_.Context().profiles;
    state.connected = Connected();
    if (state.connected) {
        const std::vector<KeyboardEntry> keyboards = window_.Keyboards();
        // Keyboard index is bounds-checked, so a stale selection leaves the name empty instead of
        // reading past the list.
        if (selection.keyboardIndex >= 0 && static_cast<size_t>(selection.keyboardIndex) < keyboards.size())
            state.keyboard = TextToUtf8(keyboards[static_cast<size_t>(selection.keyboardIndex)].name);
    }
    const ProfilePage* profilePage = Profiles();
    std::vector<ProfileInfo> profiles;
    db.ListProfiles(profiles);
    for (const ProfileInfo& info : profiles)
        state.profiles.push_back({info.profile, TextToUtf8(profilePage ? profilePage->ShownName(info.name) : info.name)});
    state.currentProfile = selection.currentProfile;
    // Without a keyboard the state carries profiles but no light modes, mode, brightness or speed.
    if (!state.connected)
        return state;
    // The modes the lighting page lists, without seeding: device ready did that.
    std::vector<LightSetting> settings;
    db.ListLightSettings(selection.lightProfile, settings);
    for (const LightSetting& setting : settings) {
        // Only modes offered for the selected device type are listed, as the lighting page lists
        // them.
        if (IsModeOffered(setting.config_func, selection.deviceType))
            state.lightModes.push_back({setting.mode, TextToUtf8(window_.Texts().LoadText(DecimalToInt(setting.name)))});
    }
    state.lightMode = db.GetActiveLightMode(selection.lightProfile);
    LightSetting active;
    // When the active mode has no stored setting, brightness and speed keep the state's defaults.
    if (db.GetLightSetting(selection.lightProfile, state.lightMode, active)) {
        state.brightness = active.brightness;
        state.speed = active.speed;
    }
    return state;
}

// Linear scan of the stored profiles; each call reads the list again.
bool ProgramControl::HasProfile(int32_t id)
{
    std::vector<ProfileInfo> profiles;
    window_.Context().profiles.ListProfiles(profiles);
    for (const ProfileInfo& info : profiles) {
        if (info.profile == id)
            return true;
    }
    return false;
}

ControlResult ProgramControl::SetCurrentProfile(int32_t id)
{
    if (!Connected())
        return NoKeyboard();
    // Ids of zero or below fail without a database read.
    if (id <= 0 || !HasProfile(id))
        return NoSuchProfile(id);
    ProfilePage* page = Profiles();
    if (!page)
        return ControlResult::Fail(ControlError::Failed, "the program has no profile list");
    page->ChooseProfile(id);
    return {};
}

ControlResult ProgramControl::SetLightMode(int32_t mode)
{
    if (!Connected())
        return NoKeyboard();
    // Using State here means a mode is accepted only if the same listing a state query returns
    // contains it.
    const ControlState state = State();
    bool offered = false;
    for (const NamedNumber& item : state.lightModes)
        offered = offered || item.number == mode;
    if (!offered)
        return ControlResult::Fail(ControlError::InvalidValue,
                                   "the keyboard has no light mode " + std::to_string(mode));
    LightingPage* page = Lighting();
    // The page may still refuse the mode, which is reported as a failure rather than invalid
    // input.
    if (!page || !page->ChooseLightMode(mode))
        return ControlResult::Fail(ControlError::Failed,
                                   "the lighting page does not list the light mode " + std::to_string(mode));
    return {};
}

ControlResult ProgramControl::SetBrightness(int32_t value)
{
    return SetLightValue(true, value);
}

ControlResult ProgramControl::SetSpeed(int32_t value)
{
    return SetLightValue(false, value);
}

// Checks run in order: connected, the active mode stored, the mode supporting this value, then the
// range; the first failing one decides the message.
ControlResult ProgramControl::SetLightValue(bool brightness, int32_t value)
{
    if (!Connected())
        return NoKeyboard();
    const char* what = brightness ? "brightness" : "speed";
    const SelectionState selection = window_.GetSelection().Get();
    ProfileDatabase& db = window_.Context().profiles;
    const int32_t mode = db.GetActiveLightMode(selection.lightProfile);
    LightSetting setting;
    if (!db.GetLightSetting(selection.lightProfile, mode, setting))
        return ControlResult::Fail(ControlError::Failed, "the light mode " + std::to_string(mode) + " is not stored");
    // The mode's config_func must carry the bit for the value asked, brightness or speed.
    if ((setting.config_func & (brightness ? kLightModeBrightness : kLightModeSpeed)) == 0)
        return ControlResult::Fail(ControlError::InvalidValue,
                                   "the light mode " + std::to_string(mode) + " has no " + what);
    const int32_t maximum = SliderMaximum(brightness ? selection.layout.brightnessMax : selection.layout.speedMax);
    // Accepted range is 0 through the slider maximum, inclusive: with a maximum of 4, 4 is stored
    // and 5 fails.
    if (value < 0 || value > maximum)
        return ControlResult::Fail(ControlError::InvalidValue, std::string("the ") + what + " goes from 0 to " +
                                                                   std::to_string(maximum) + ", not " +
                                                                   std::to_string(value));
    LightingPage* page = Lighting();
    if (!page || !page->StoreLightValue(brightness ? LightingPage::LightValue::Brightness
                                                   : LightingPage::LightValue::Speed,
                                        value))
        return ControlResult::Fail(ControlError::Failed, std::string("the ") + what + " could not be stored");
    return {};
}

ControlResult ProgramControl::ExportProfile(int32_t id, const std::string& path)
{
    // Export needs no connected keyboard, only a stored profile.
    if (id <= 0 || !HasProfile(id))
        return NoSuchProfile(id);
    const std::filesystem::path file(path);
    if (!file.is_absolute())
        return ControlResult::Fail(ControlError::InvalidValue, "the file must be given by its full path, not \"" +
                                                                   path + "\"");
    std::error_code error;
    // The error code keeps a failed query from throwing; a path that does not exist is not a
    // folder and goes on to the export.
    if (std::filesystem::is_directory(file, error))
        return ControlResult::Fail(ControlError::InvalidValue, path + " is a folder");
    Text shown;
    std::vector<ProfileInfo> profiles;
    window_.Context().profiles.ListProfiles(profiles);
    for (const ProfileInfo& info : profiles) {
        if (info.profile == id)
            shown = Profiles() ? Profiles()->ShownName(info.name) : info.name;
    }
    if (!ExportProfileFile(window_.Context().profiles, id, shown, Utf8ToText(path)))
        return ControlResult::Fail(ControlError::Failed, "the profile could not be written to " + path);
    return {};
}

ControlResult ProgramControl::ImportProfile(const std::string& path, int32_t& id)
{
    // Id is zeroed first, so every failure leaves it 0.
    id = 0;
    const std::filesystem::path file(path);
    if (!file.is_absolute())
        return ControlResult::Fail(ControlError::InvalidValue, "the file must be given by its full path, not \"" +
                                                                   path + "\"");
    std::error_code error;
    // If the status cannot be read, exists is false and the request fails as if there were no
    // file.
    const std::filesystem::file_status status = std::filesystem::status(file, error);
    if (!std::filesystem::exists(status))
        return ControlResult::Fail(ControlError::InvalidValue, "there is no file " + path);
    if (!std::filesystem::is_regular_file(status))
        return ControlResult::Fail(ControlError::InvalidValue, path + " is not a regular file");
    ProfilePage* page = Profiles();
    if (!page)
        return ControlResult::Fail(ControlError::Failed, "the program has no profile list");
    const ImportedProfile imported = page->ImportProfileFrom(Utf8ToText(path));
    switch (imported.status) {
    case ImportStatus::Imported: id = imported.profile; return {};
    case ImportStatus::NotFound: return ControlResult::Fail(ControlError::InvalidValue, "there is no file " + path);
    case ImportStatus::NotRead:
        return ControlResult::Fail(ControlError::Failed, path + " cannot be read or is not a profile file");
    case ImportStatus::ProfileFailed:
        return ControlResult::Fail(ControlError::Failed, "the profile of " + path + " could not be stored");
    }
    // Reached only for a status value the switch does not list.
    return ControlResult::Fail(ControlError::Failed, "the profile of " + path + " could not be imported");
}

void ProgramControl::Show()
{
    BringWindowBack(window_);
}

ControlResult ProgramControl::ApplicationFocused(const std::string& applicationId)
{
    // An empty id is the desktop saying that no application has the focus,
    // as a window without a class is on X11: the active profile comes back.
    const std::string id = TrimAppId(applicationId);
    // Length is checked on the trimmed id, so surrounding characters removed by TrimAppId do not
    // count.
    if (id.size() > kMaxAppIdBytes)
        return ControlResult::Fail(ControlError::InvalidValue, "the application id has " + std::to_string(id.size()) +
                                                                   " bytes; at most " + std::to_string(kMaxAppIdBytes) +
                                                                   " are taken");
    // An empty id skips the check; it is passed on as a focus change with no ids.
    if (!id.empty() && CheckAppId(id, {}) != AppIdCheck::Ok)
        return ControlResult::Fail(ControlError::InvalidValue, "the application id contains control characters");
    FocusFollowPage* page = FindPage<FocusFollowPage>(window_);
    if (!page)
        return ControlResult::Fail(ControlError::Failed, "the program does not follow the focused application");
    FocusedApplication application;
    if (!id.empty())
        application.ids.push_back(id);
    page->ApplicationFocused(application);
    return {};
}
