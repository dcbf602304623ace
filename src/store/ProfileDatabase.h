#pragma once

#include "base/Text.h"
#include "store/ProfileRecords.h"
#include "store/StoreConnection.h"

#include <vector>

// The profile database: profiles, key assignments per Fn layer, the extra
// data of PC-side key actions, macros and their steps, light settings and
// per-key colours, and the settings rows. One connection per process
// (Instance), shared by the UI thread and the task worker; every operation
// holds the connection's lock for its whole length, so statements never
// interleave, and no lock is held between operations.
//
// The store knows no folders of its own: the application passes the user
// data folder (the platform layer's GetUserDataFolder()) to OpenForModel and
// DeleteDatabaseFile, and creates its "db" subfolder at start-up. The file is
// "<user data folder>/db/<model name>_data.db".
//
// On a closed or failing connection every operation returns its failure value
// (0, false, an empty list, outputs unchanged) and reports nothing. List
// operations empty the given list first and return the number of rows, in the
// order SQLite returns them.
class ProfileDatabase : public StoreConnection {
public:
    // The process-wide connection, built on first use.
    static ProfileDatabase& Instance();

    // A separate connection object; the program uses Instance(). The user's
    // own database has no size limit.
    ProfileDatabase();

    // Opens the model's database, or creates it with the schema when the file
    // is missing (see StoreConnection for a file found damaged, foreign or
    // without tables; LastOpenResult says which). True without reopening when
    // already open. A model name that would leave the "db" folder (a '/' or
    // NUL in it) or an empty folder fails.
    bool OpenForModel(const Text& userDataFolder, const Text& modelName);
    // Creates the file named by the last OpenForModel with every table and
    // index; true when already open.
    bool CreateSchema();
    void CloseDatabase();
    // Removes the model's file (the caller closes first) and a rollback
    // journal left beside it, which SQLite would otherwise replay into the
    // next, new database of that name.
    // True when neither the file nor its journal is left (also when there was
    // none); false when one could not be removed.
    bool DeleteDatabaseFile(const Text& userDataFolder, const Text& modelName);

    // Profiles. AddProfile stores status 0 and type 0 whatever the record says.
    int AddProfile(const ProfileInfo& info);
    bool DeleteProfile(int profile);
    bool RenameProfile(int profile, const Text& name);
    // The profile's application ids as ProfileInfo::app stores them.
    bool SetProfileApps(int profile, const Text& app);
    bool GetProfileName(int profile, Text& name);
    int ListProfiles(std::vector<ProfileInfo>& list);
    // Makes this profile the only active one.
    bool SetActiveProfile(int profile);
    // 0 when no profile is active.
    int GetActiveProfile();
    void ClearProfileKeyActions(int profile);
    // The first-run settings rows of profile 1.
    void SeedDefaultSettings();

    // Key assignments. SaveKeyAction replaces the key's row on its layer: a key
    // code of 0 changes nothing, macro_value and macro_value2 both 0 leave the
    // key without a row (its default function). The result is the new key_id,
    // else 0. Replacing is atomic: when the new row cannot be stored the old
    // one stays.
    int SaveKeyAction(const KeyAction& action);
    bool GetKeyAction(int profile, int fnLayer, int keyCode, KeyAction& action);
    int ListKeyActions(int profile, int fnLayer, std::vector<KeyAction>& list);
    // The data of PC-side key actions. The keyboard reports such an action by
    // one byte, so ids run from 1 to 255. AddKeyOtherData returns the row of an
    // identical action, else a new row under the lowest id without one; 0 when
    // every id has a row or the store fails. A key assignment of such a kind
    // whose macro_value lies outside the byte is refused by SaveKeyAction.
    int AddKeyOtherData(const Text& description, const Text& parameter, int type);
    // Assigns the key (its macro_type one of the PC-side kinds; macro_value is
    // ignored) to the action in one transaction: the row of an identical
    // action, else the lowest id that no assignment of any profile refers to
    // (rows are overwritten then). On NoFreeId or Failed nothing changes, the
    // key keeps what it had.
    OtherKeySave SaveOtherKeyAction(const KeyAction& action, const Text& description, const Text& parameter);
    // Always true: the outputs keep their values when the id has no row.
    bool GetKeyOtherData(int id, Text& description, Text& parameter, int& type);

    // Lighting.
    int CountLightSettings(int profile);
    int AddLightSetting(const LightSetting& setting);
    // Writes brightness .. reserved of the profile's mode.
    bool UpdateLightSetting(int profile, int mode, const LightSetting& setting);
    // Leaves exactly one row of the whole table active: this profile's mode.
    bool SetActiveLightMode(int profile, int mode);
    // 0 when the profile has no active mode.
    int GetActiveLightMode(int profile);
    bool GetLightSetting(int profile, int mode, LightSetting& setting);
    int ListLightSettings(int profile, std::vector<LightSetting>& list);
    // All inserts in one transaction; a failing insert does not stop the
    // others. The result is the number of rows stored; 0, with nothing kept,
    // when the transaction cannot be committed.
    int AddKeyLights(const std::vector<KeyLight>& lights);
    bool DeleteKeyLights(int lightId);
    // Replaces every row of the light id with the given rows in one
    // transaction: either all of them are stored or the previous rows stay.
    bool ReplaceKeyLights(int lightId, const std::vector<KeyLight>& lights);
    int ListKeyLights(int lightId, std::vector<KeyLight>& list);

    // Macros. AddMacro stores play_times 1, delay_type 1, delay_time 0.
    int AddMacro(const Text& name);
    int AddMacroFull(const MacroInfo& info);
    bool RenameMacro(int macroId, const Text& name);
    // Writes play_times, delay_type and delay_time.
    bool UpdateMacroSettings(const MacroInfo& info);
    // Removes the macro, its steps and every key assigned to it, in all
    // profiles and layers; atomic: on failure nothing is removed.
    bool DeleteMacro(int macroId);
    bool GetMacroPlayTimes(int macroId, int& playTimes);
    bool GetMacro(int macroId, MacroInfo& info);
    int ListMacros(std::vector<MacroInfo>& list);
    int AddMacroRecord(const MacroRecord& record);
    // All inserts in one transaction; a failing insert does not stop the
    // others. Nothing is kept when the transaction cannot be committed.
    void AddMacroRecords(const std::vector<MacroRecord>& records);
    bool DeleteMacroRecords(int macroId);
    // In ascending record_index.
    int ListMacroRecords(int macroId, std::vector<MacroRecord>& list);
    // The steps that are not of type 1.
    int CountMacroRecords(int macroId);

private:
    static std::string ModelFilePath(const Text& userDataFolder, const Text& modelName);
};
