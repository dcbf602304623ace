/*
 * Holds the per-process profile connection, derives the model's file path, and opens, creates,
 * closes and deletes that file. Open, create and close take the connection lock; the static path
 * helper and the file deletion do not.
 */
#include "store/ProfileDatabase.h"

#include "base/Format.h"
#include "base/Trace.h"
#include "store/ProfileSchema.h"

#include <cstdint>
#include <filesystem>
#include <limits>
#include <system_error>

ProfileDatabase& ProfileDatabase::Instance()
{
    static ProfileDatabase instance;
    return instance;
}

// No size cap: the largest uint64_t is passed as the limit.
ProfileDatabase::ProfileDatabase() : StoreConnection("profile database", std::numeric_limits<uint64_t>::max())
{
}

std::string ProfileDatabase::ModelFilePath(const Text& userDataFolder, const Text& modelName)
{
    // The model name becomes part of a file name: it must not reach another
    // folder, nor cut the path short.
    if (modelName.find_first_of(Text(u"/\0", 2)) != Text::npos)
        return {};
    return JoinToFolder(userDataFolder, FormatText(u"db/%s_data.db", modelName));
}

bool ProfileDatabase::OpenForModel(const Text& userDataFolder, const Text& modelName)
{
    std::lock_guard lock(lock_);
    return OpenOrCreateLocked(ModelFilePath(userDataFolder, modelName), ProfileSchemaStatements());
}

bool ProfileDatabase::CreateSchema()
{
    std::lock_guard lock(lock_);
    return CreateLocked(ProfileSchemaStatements());
}

void ProfileDatabase::CloseDatabase()
{
    std::lock_guard lock(lock_);
    CloseLocked();
}

bool ProfileDatabase::DeleteDatabaseFile(const Text& userDataFolder, const Text& modelName)
{
    const std::string path = ModelFilePath(userDataFolder, modelName);
    // An empty path, from a refused model name, deletes nothing and reports false.
    if (path.empty())
        return false;
    bool gone = true;
    for (const std::string& file : {path, path + "-journal"}) {
        std::error_code error;
        // The error_code form does not throw; a file that is not there sets no error, so its
        // absence counts as gone.
        std::filesystem::remove(file, error);
        if (error) {
            Trace("profile database", "cannot delete %s: %s", file.c_str(), error.message().c_str());
            gone = false;
        }
    }
    return gone;
}
