#pragma once

// While alive, the calling thread is held to files' permission bits even when
// it runs as root: the capabilities that override them are dropped from its
// effective set and raised again at the end. Without them a read-only file or
// folder cannot be faked for a root test run.
class FilePermissionsHonoured {
public:
    FilePermissionsHonoured();
    ~FilePermissionsHonoured();
    FilePermissionsHonoured(const FilePermissionsHonoured&) = delete;
    FilePermissionsHonoured& operator=(const FilePermissionsHonoured&) = delete;

private:
    bool dropped_ = false;
};
