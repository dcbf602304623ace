#pragma once

#include "base/FileTitle.h"
#include "base/Text.h"
#include "store/ProfileRecords.h"

#include <cstdint>
#include <optional>
#include <vector>

class ProfileDatabase;
class XmlDocument;

// Profile files: one profile's keys of Fn layer 0 with the macros they use,
// so that a profile moves between computers. The file is
//
//   <?xml version="1.0" encoding="UTF-8"?>
//   <profile>
//   <profileinfo name="..."/>
//   <keyitems>
//   <item fn_layer key_code layout_value layout_desc macro_type macro_value
//         macro_value2 macro_value3 macro_desc/>   one per key
//   </keyitems>
//   <macroinfo name macro_id times type delaytime>   one per macro key, in key order
//   <macroitems>
//   <item desc type value delay_time/>   one per step
//   </macroitems>
//   </macroinfo>
//   </profile>
//
// in UTF-8 without a mark, CR LF line ends, no indentation, every value in an
// attribute. macro_id is the macro's id in the exporting database; a macro
// key's macro_value names it.

// A macroinfo element of a file.
struct ProfileFileMacro {
    int32_t fileId = 0; // macro_id as written
    MacroInfo info;     // name, play_times, delay_type, delay_time
    std::vector<MacroRecord> steps; // type, value, delay_time, desc
};

// What a well-formed profile file holds, read in one piece before anything is
// stored.
struct ProfileFileContent {
    std::vector<ProfileFileMacro> macros;
    // The keyitems element found after profileinfo (or from the first child
    // without one); absent, the profile gets no keys.
    bool hasKeyItems = false;
    std::vector<KeyAction> keys; // profile 0, key_id 0
};

// The document text of a profile: `shownName` is the name as the list shows it.
Text BuildProfileFileText(ProfileDatabase& db, int32_t profile, TextView shownName);
// Writes it to path as it stands (no extension added); whether it was written.
bool ExportProfileFile(ProfileDatabase& db, int32_t profile, TextView shownName, TextView path);

// Takes a parsed document apart; none when its root is not `profile`.
std::optional<ProfileFileContent> ReadProfileDocument(XmlDocument& document);
// None when the file cannot be read, is not well-formed or is no profile file.
std::optional<ProfileFileContent> ReadProfileFile(TextView path);

enum class ImportStatus {
    NotFound,      // no such file: nothing done
    NotRead,       // unreadable, ill-formed or another root: nothing changed
    ProfileFailed, // macros stored; the profile could not be (nothing of it is left)
    Imported,
};

struct ImportedProfile {
    ImportStatus status = ImportStatus::NotRead;
    int32_t profile = 0; // the new profile when Imported
    Text name;
    std::vector<MacroInfo> addedMacros; // the macros created, in file order
};

// Imports a profile file: first its macros (a macro that exists with the same
// name and id is not created again; the others are created and the file's ids
// mapped to the new ones), then a new profile named after the file title with
// its keys, macro keys pointing at the mapped ids. The profile and its keys
// are stored whole or not at all. The profile is made active here; showing
// and uploading it is the caller's.
ImportedProfile ImportProfileFile(ProfileDatabase& db, TextView path);
// The same from a content already read; `title` names the profile.
ImportedProfile ImportProfileContent(ProfileDatabase& db, const ProfileFileContent& content, TextView title);
