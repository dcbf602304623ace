/*
 * Maps absolute paths to weakly held entries, so an entry lives as long as some holder keeps it.
 * Each entry decodes the image, or reads only its header, lazily under its own mutex.
 */
#include "ui/SkinImageCache.h"

#include <QImageReader>

#include <sys/stat.h>

const QImage& SkinImageCache::Entry::Image() const
{
    std::lock_guard guard(mutex_);
    // A failed decode stores a null image, which this entry does not retry.
    if (!image_)
        image_ = QImage(path_);
    return *image_;
}

QSize SkinImageCache::Entry::Size() const
{
    std::lock_guard guard(mutex_);
    if (image_)
        return image_->size();
    if (!size_)
        size_ = QImageReader(path_).size();
    return *size_;
}

std::shared_ptr<const SkinImageCache::Entry> SkinImageCache::Find(const QString& path)
{
    // The file's size and time tell a changed file from the one decoded; a
    // missing file keeps its entry until it appears.
    struct stat status {};
    // stat runs before the cache lock is taken. A missing file records size -1 and a zero time.
    const bool exists = ::stat(path.toLocal8Bit().constData(), &status) == 0;
    const long long bytes = exists ? static_cast<long long>(status.st_size) : -1;
    const timespec modified = exists ? status.st_mtim : timespec{};

    std::lock_guard guard(mutex_);
    Slot& slot = slots_[path];
    std::shared_ptr<const Entry> entry = slot.entry.lock();
    const bool same = slot.bytes == bytes && slot.modified.tv_sec == modified.tv_sec &&
                      slot.modified.tv_nsec == modified.tv_nsec;
    // A new entry replaces the slot when the old one has been freed or when the file's size or
    // nanosecond modification time differs.
    if (!entry || !same) {
        entry = std::make_shared<const Entry>(path);
        slot = Slot{entry, bytes, modified};
    }
    return entry;
}
