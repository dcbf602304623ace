#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <ctime>
#include <map>
#include <memory>
#include <mutex>
#include <optional>

// The skin images of the whole program, decoded once each: every control
// that shows a file shares one entry, and the entry decodes the file when it
// is first drawn (or asked for its size), not when the control is made. A
// file that changes on disk gets a new entry; an entry no control holds any
// more is freed.
class SkinImageCache {
public:
    class Entry {
    public:
        explicit Entry(QString path) : path_(std::move(path)) {}
        // The decoded image; null when the file is missing or unreadable.
        const QImage& Image() const;
        // The image's size from the file's header, without decoding it.
        QSize Size() const;

    private:
        QString path_;
        mutable std::mutex mutex_;
        mutable std::optional<QImage> image_;
        mutable std::optional<QSize> size_;
    };

    // The entry of the file at path (absolute). Any thread.
    std::shared_ptr<const Entry> Find(const QString& path);

private:
    struct Slot {
        std::weak_ptr<const Entry> entry;
        long long bytes = -1;
        timespec modified{};
    };

    std::mutex mutex_;
    std::map<QString, Slot> slots_;
};
