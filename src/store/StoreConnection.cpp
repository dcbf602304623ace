#include "store/StoreConnection.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

namespace {

constexpr int kOpenExisting = SQLITE_OPEN_READWRITE | SQLITE_OPEN_FULLMUTEX;
constexpr int kOpenOrCreate = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX;

}

StoreConnection::~StoreConnection()
{
    if (openFlag_)
        Close();
}

bool StoreConnection::IsOpenFlagSet() const
{
    std::lock_guard lock(lock_);
    return openFlag_;
}

std::string StoreConnection::FilePath() const
{
    std::lock_guard lock(lock_);
    return filePath_;
}

bool StoreConnection::OpenOrCreateLocked(const std::string& utf8Path, std::span<const char* const> schema)
{
    filePath_ = utf8Path;
    if (filePath_.empty())
        openFlag_ = false;
    else if (FileExists(filePath_))
        openFlag_ = IsOpen() || Open(filePath_.c_str(), {}, kOpenExisting);
    else
        openFlag_ = CreateLocked(schema);
    return openFlag_;
}

bool StoreConnection::CreateLocked(std::span<const char* const> schema)
{
    if (IsOpen())
        return true;
    if (filePath_.empty())
        return false;
    const bool existed = FileExists(filePath_);
    if (!Open(filePath_.c_str(), {}, kOpenOrCreate))
        return false;
    bool complete = true;
    for (const char* statement : schema)
        complete = Execute(statement) == SQLITE_OK && complete;
    if (!complete) {
        Close();
        if (!existed) {
            std::error_code ignored;
            std::filesystem::remove(filePath_, ignored);
        }
    }
    return complete;
}

void StoreConnection::CloseLocked()
{
    if (!openFlag_)
        return;
    Close();
    openFlag_ = false;
}

std::string StoreConnection::JoinToFolder(const Text& folder, const Text& relative)
{
    if (folder.empty())
        return {};
    std::string path = TextToUtf8(folder);
    if (path.back() != '/')
        path += '/';
    return path + TextToUtf8(relative);
}

bool StoreConnection::FileExists(const std::string& utf8Path)
{
    std::error_code ignored;
    return std::filesystem::exists(std::filesystem::path(utf8Path), ignored);
}
