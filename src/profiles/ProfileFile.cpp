/*
 * Writes one profile's keys and the macros its macro keys use into an XML profile file, reads such
 * a file back into a ProfileFileContent, and imports that content into the database. Export moves
 * an XmlDocument cursor: keyitems inside profile, then one macroinfo per macro key. Reading first
 * gathers every macroinfo, then rewinds to look for keyitems after profileinfo. Import runs in a
 * fixed order. AddMacros creates the file's macros and maps the file's ids to the new ones. Then a
 * profile is added and the last entry of each key is saved with mapped macro ids. A key that fails
 * to store removes the profile again.
 */
#include "profiles/ProfileFile.h"

#include "base/Numbers.h"
#include "base/Trace.h"
#include "store/ProfileDatabase.h"
#include "xml/XmlDocument.h"

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

constexpr TextView kDeclaration = u"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
// The macro_type of a key that plays a macro; such a key's macro_value holds the macro id, which
// export follows and import remaps.
constexpr int32_t kMacroKey = 3;

void SetNumber(XmlDocument& document, TextView name, int32_t value)
{
    document.SetAttribute(name, IntToText(value));
}

int32_t Number(const XmlDocument& document, TextView name)
{
    return DecimalToInt(document.GetAttribute(name));
}

// Each item is added at the cursor's level without being entered, so consecutive calls give
// sibling items inside keyitems, with the attributes set on the item just added.
void WriteKey(XmlDocument& document, const KeyAction& key)
{
    document.AddElement(u"item");
    SetNumber(document, u"fn_layer", key.fn_layer);
    SetNumber(document, u"key_code", key.key_code);
    SetNumber(document, u"layout_value", key.layout_value);
    document.SetAttribute(u"layout_desc", key.layout_desc);
    SetNumber(document, u"macro_type", key.macro_type);
    SetNumber(document, u"macro_value", key.macro_value);
    SetNumber(document, u"macro_value2", key.macro_value2);
    SetNumber(document, u"macro_value3", key.macro_value3);
    document.SetAttribute(u"macro_desc", key.macro_desc);
}

void WriteMacro(XmlDocument& document, ProfileDatabase& db, int32_t id)
{
    document.AddElement(u"macroinfo");
    MacroInfo info; // a macro that is gone is written with an empty name and zeros
    db.GetMacro(id, info);
    document.SetAttribute(u"name", info.name);
    SetNumber(document, u"macro_id", info.macro_id);
    SetNumber(document, u"times", info.play_times);
    SetNumber(document, u"type", info.delay_type);
    SetNumber(document, u"delaytime", info.delay_time);
    // Enters macroinfo to give it a macroitems child, then enters that for the steps; the two
    // LeaveElement calls climb back to the profile level so the next macroinfo is a sibling.
    document.EnterElement();
    document.AddElement(u"macroitems");
    document.EnterElement();
    std::vector<MacroRecord> steps;
    db.ListMacroRecords(id, steps);
    for (const MacroRecord& step : steps) {
        document.AddElement(u"item");
        document.SetAttribute(u"desc", step.desc);
        SetNumber(document, u"type", step.type);
        SetNumber(document, u"value", step.value);
        SetNumber(document, u"delay_time", step.delay_time);
    }
    document.LeaveElement();
    document.LeaveElement();
}

// The file's macro_id goes to fileId rather than into info, since import gives each created macro
// a new id.
ProfileFileMacro ReadMacro(XmlDocument& document)
{
    ProfileFileMacro macro;
    macro.info.name = document.GetAttribute(u"name");
    macro.fileId = Number(document, u"macro_id");
    macro.info.play_times = Number(document, u"times");
    macro.info.delay_type = Number(document, u"type");
    macro.info.delay_time = Number(document, u"delaytime");
    // A macroinfo that cannot be entered yields its attributes with no steps and leaves the cursor
    // where it was; otherwise the final LeaveElement balances this enter.
    if (!document.EnterElement())
        return macro;
    if (document.FindElement(u"macroitems") && document.EnterElement()) {
        int32_t index = 0;
        while (document.FindElement(u"item")) {
            MacroRecord step;
            step.type = Number(document, u"type");
            // record_index is the step's position among the item elements read, counted from 0,
            // not a value taken from the file.
            step.record_index = index++;
            step.desc = document.GetAttribute(u"desc");
            step.value = Number(document, u"value");
            step.delay_time = Number(document, u"delay_time");
            macro.steps.push_back(std::move(step));
        }
        document.LeaveElement();
    }
    document.LeaveElement();
    return macro;
}

KeyAction ReadKey(const XmlDocument& document)
{
    KeyAction key;
    key.fn_layer = Number(document, u"fn_layer");
    key.key_code = Number(document, u"key_code");
    key.layout_value = Number(document, u"layout_value");
    key.layout_desc = document.GetAttribute(u"layout_desc");
    key.macro_type = Number(document, u"macro_type");
    key.macro_value = Number(document, u"macro_value");
    key.macro_value2 = Number(document, u"macro_value2");
    key.macro_value3 = Number(document, u"macro_value3");
    key.macro_desc = document.GetAttribute(u"macro_desc");
    return key;
}

// Converting through a u8string makes std::filesystem read the bytes as UTF-8 rather than in the
// narrow locale encoding.
std::filesystem::path AsPath(TextView path)
{
    const std::string utf8 = TextToUtf8(path);
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

// Creates the file's macros; the map from the file's ids to the created ones.
std::map<int32_t, int32_t> AddMacros(ProfileDatabase& db, const ProfileFileContent& content,
                                     std::vector<MacroInfo>& added)
{
    // Only the macros that were there before the import count as existing.
    std::vector<MacroInfo> existing;
    // A file macro counts as present only when both its id and its name match one here, so a
    // different macro that reuses the id is still created.
    db.ListMacros(existing);
    std::set<std::pair<int32_t, Text>> present;
    for (MacroInfo& info : existing)
        present.emplace(info.macro_id, std::move(info.name));

    std::map<int32_t, int32_t> ids;
    for (const ProfileFileMacro& macro : content.macros) {
        if (present.contains({macro.fileId, macro.info.name}))
            continue; // keys that name it keep pointing at it
        MacroInfo info = macro.info;
        // The created macro starts with link_count 0, whatever the read info held.
        info.link_count = 0;
        const int32_t id = db.AddMacroFull(info);
        // A later element with the same id replaces the entry; a failed insert
        // maps to 0, so that no key points at an unrelated macro of this database.
        ids[macro.fileId] = id;
        if (id <= 0) {
            Trace("profiles", "macro \"%s\" of a profile file could not be stored", TextToUtf8(info.name).c_str());
            continue;
        }
        // The steps are copied so their macro_id can be set to the new id while the content stays
        // const.
        std::vector<MacroRecord> steps = macro.steps;
        for (MacroRecord& step : steps)
            step.macro_id = id;
        db.AddMacroRecords(steps);
        info.macro_id = id;
        added.push_back(std::move(info));
    }
    return ids;
}

// Every key whose insert should have stored a row and did not.
bool KeyStoreFailed(const KeyAction& key, int keyId)
{
    // True only for key id 0 on a key with a nonzero code and a nonzero macro_value or
    // macro_value2; for example, key_code 5 with both values 0 and id 0 is not counted as failed.
    return keyId == 0 && key.key_code != 0 && (key.macro_value != 0 || key.macro_value2 != 0);
}

// The keys as stored one after the other would leave them: a key that appears
// again replaces its earlier entry, so only the last one of each key is kept,
// at its own place.
std::vector<const KeyAction*> LastOfEachKey(const std::vector<KeyAction>& keys)
{
    // Example: keys A(0,5), B(0,6), C(0,5) give last (0,5)->2 and (0,6)->1; the second loop keeps
    // B, then C, in file order, and drops any key whose key_code is 0.
    std::map<std::pair<int32_t, int32_t>, size_t> last;
    for (size_t i = 0; i < keys.size(); ++i)
        last[{keys[i].fn_layer, keys[i].key_code}] = i;
    std::vector<const KeyAction*> kept;
    kept.reserve(last.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        if (keys[i].key_code != 0 && last[{keys[i].fn_layer, keys[i].key_code}] == i)
            kept.push_back(&keys[i]);
    }
    return kept;
}

} // namespace

Text BuildProfileFileText(ProfileDatabase& db, int32_t profile, TextView shownName)
{
    XmlDocument document;
    // The declaration with its CR LF is the starting text, so the built document begins with it.
    document.SetText(kDeclaration);
    document.AddElement(u"profile");
    document.EnterElement();
    document.AddElement(u"profileinfo");
    document.SetAttribute(u"name", shownName);
    document.AddElement(u"keyitems");
    document.EnterElement();
    std::vector<KeyAction> keys;
    // Every key listed for this profile with 0 as the second argument is written, and the macro id
    // of each macro key is noted.
    db.ListKeyActions(profile, 0, keys);
    // A macro used by several keys is written once for each of them.
    std::vector<int32_t> macros;
    for (const KeyAction& key : keys) {
        WriteKey(document, key);
        if (key.macro_type == kMacroKey)
            macros.push_back(key.macro_value);
    }
    // The macros are written after leaving keyitems, so they are siblings of it inside profile.
    document.LeaveElement();
    for (const int32_t id : macros)
        WriteMacro(document, db, id);
    return document.GetText();
}

bool ExportProfileFile(ProfileDatabase& db, int32_t profile, TextView shownName, TextView path)
{
    XmlDocument document;
    // The built text is parsed again and SaveFile writes that document.
    document.SetText(BuildProfileFileText(db, profile, shownName));
    if (document.SaveFile(path))
        return true;
    Trace("profiles", "profile file %s could not be written", TextToUtf8(path).c_str());
    return false;
}

std::optional<ProfileFileContent> ReadProfileDocument(XmlDocument& document)
{
    // Starting from the top lets a document that was walked before be taken apart again.
    document.ResetPosition();
    if (!document.FindElement(u"profile") || !document.EnterElement())
        return std::nullopt;
    ProfileFileContent content;
    // Every macroinfo child of profile is collected, whether it stands before or after keyitems.
    while (document.FindElement(u"macroinfo"))
        content.macros.push_back(ReadMacro(document));

    // The keys are looked for after profileinfo: a keyitems element before it
    // is not read.
    document.ResetPosition();
    // These results are not checked because the first pass already found and entered profile.
    document.FindElement(u"profile");
    document.EnterElement();
    document.FindElement(u"profileinfo");
    if (document.FindElement(u"keyitems") && document.EnterElement()) {
        content.hasKeyItems = true;
        while (document.FindElement(u"item"))
            content.keys.push_back(ReadKey(document));
        document.LeaveElement();
    }
    return content;
}

std::optional<ProfileFileContent> ReadProfileFile(TextView path)
{
    XmlDocument document;
    if (!document.LoadFile(path)) {
        Trace("profiles", "profile file %s is unreadable or not well-formed", TextToUtf8(path).c_str());
        return std::nullopt;
    }
    return ReadProfileDocument(document);
}

ImportedProfile ImportProfileContent(ProfileDatabase& db, const ProfileFileContent& content, TextView title)
{
    ImportedProfile result;
    // The macros are stored before the profile, so a ProfileFailed result still leaves them in the
    // database and lists them in addedMacros.
    const std::map<int32_t, int32_t> ids = AddMacros(db, content, result.addedMacros);

    result.name = NameFromFileTitle(title);
    ProfileInfo info;
    info.name = result.name;
    const int32_t profile = db.AddProfile(info);
    if (profile <= 0) {
        Trace("profiles", "the profile \"%s\" of a profile file could not be added", TextToUtf8(result.name).c_str());
        result.status = ImportStatus::ProfileFailed;
        return result;
    }
    for (const KeyAction* read : LastOfEachKey(content.keys)) {
        KeyAction key = *read;
        key.profile = profile;
        // With an empty map, keys keep their file ids. An id that is not in the map is also kept,
        // which is how a key reaches a macro found present. A macro whose insert failed is mapped
        // to 0.
        if (key.macro_type == kMacroKey && !ids.empty()) {
            if (const auto mapped = ids.find(key.macro_value); mapped != ids.end())
                key.macro_value = mapped->second;
        }
        if (KeyStoreFailed(key, db.SaveKeyAction(key))) {
            // No half-made profile: what was stored of it goes again.
            Trace("profiles", "key %d of the profile \"%s\" could not be stored; the profile is removed",
                  key.key_code, TextToUtf8(result.name).c_str());
            db.ClearProfileKeyActions(profile);
            if (!db.DeleteProfile(profile))
                Trace("profiles", "the half-imported profile %d could not be removed", profile);
            result.status = ImportStatus::ProfileFailed;
            return result;
        }
    }
    // The active mark is set only after every kept key has been stored.
    db.SetActiveProfile(profile);
    result.profile = profile;
    result.status = ImportStatus::Imported;
    return result;
}

ImportedProfile ImportProfileFile(ProfileDatabase& db, TextView path)
{
    ImportedProfile result;
    std::error_code error;
    // The error_code overload keeps filesystem errors from throwing; such an error returns false
    // and is reported as NotFound.
    if (!std::filesystem::is_regular_file(AsPath(path), error)) {
        result.status = ImportStatus::NotFound;
        return result;
    }
    const std::optional<ProfileFileContent> content = ReadProfileFile(path);
    if (!content) {
        result.status = ImportStatus::NotRead;
        return result;
    }
    return ImportProfileContent(db, *content, FileTitleOfPath(path));
}
