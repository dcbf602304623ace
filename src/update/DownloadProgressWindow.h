#pragma once

#include "ui/MDialog.h"

// A small window over the main window while a package downloads: what is
// downloading, a bar that fills with the progress and the percentage. When the
// server gave no size, an activity ring runs in place of the bar and the
// percentage, which cannot be known. Every operation may be called from any
// thread (the worker drives it).
class DownloadProgressWindow : public MDialog {
public:
    static constexpr char16_t kWindowTitle[] = u"DownloadProgress";
    static constexpr int kCaptionId = 40;
    static constexpr int kTrackId = 41;
    static constexpr int kFillId = 42;
    static constexpr int kPercentId = 43;
    static constexpr int kActivityId = 44;
    static constexpr int kWidth = 340;
    static constexpr int kHeight = 112;

    // caption: what is downloading; activityText: shown while the size is
    // unknown.
    DownloadProgressWindow(Text caption, Text activityText);

    // Creates the window centred over parent and shows it without a modal
    // loop; false when it cannot be created.
    bool Open(MWindow& parent);
    // A progress value of the download: 0 to 100, or kProgressUnknown.
    void SetProgress(int value);
    int Progress() const { return progress_; }

    bool OnInitDialog() override;
    void InitUI() override;

protected:
    int ExtraWindowFlags() const override;

private:
    Text caption_;
    Text activityText_;
    std::atomic<int> progress_{0};
};
