// Feeds arbitrary bytes to the profile file reader as a file, and imports
// what it reads into a database of its own, which it empties again after
// each input.

#include "profiles/ProfileFile.h"
#include "store/ProfileDatabase.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

const std::string& Folder()
{
    static const std::string folder = [] {
        std::string path = "/tmp/profile_file_fuzzer." + std::to_string(getpid());
        std::filesystem::create_directories(path + "/db");
        return path;
    }();
    return folder;
}

ProfileDatabase& Database()
{
    static ProfileDatabase* db = [] {
        auto* opened = new ProfileDatabase;
        if (!opened->OpenForModel(Utf8ToText(Folder() + "/"), u"fuzz"))
            std::abort();
        return opened;
    }();
    return *db;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The title names the profile; the folder has a space and a non-ASCII letter.
    const std::string path = Folder() + "/in put ü.v1.xml";
    if (FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const Text filePath = Utf8ToText(path);
    const std::optional<ProfileFileContent> content = ReadProfileFile(filePath);
    if (!content)
        return 0;

    ProfileDatabase& db = Database();
    const ImportedProfile imported = ImportProfileContent(db, *content, FileTitleOfPath(filePath));
    if (imported.status != ImportStatus::Imported || imported.name != u"in put ü")
        std::abort();
    std::vector<KeyAction> keys;
    if (static_cast<size_t>(db.ListKeyActions(imported.profile, 0, keys)) > content->keys.size())
        std::abort();
    if (imported.addedMacros.size() > content->macros.size())
        std::abort();

    db.ClearProfileKeyActions(imported.profile);
    db.DeleteProfile(imported.profile);
    for (const MacroInfo& macro : imported.addedMacros)
        db.DeleteMacro(macro.macro_id);
    return 0;
}
