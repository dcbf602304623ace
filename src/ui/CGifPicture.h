#pragma once

#include "ui/MControl.h"

#include <QImage>

#include <vector>

// An animated picture (a GIF of the skin folder), driven by the dialog's
// animation timer once joined with AddMTimer. Without its file it shows a
// spinning ring in the accent colour.
class CGifPicture : public MControl {
public:
    static constexpr const char16_t* kClassName = u"CGifPicture";
    Text GetClass() const override { return kClassName; }

    // run non-zero animates; frame is the frame to show (or start from).
    void SetRunState(int run, int frame);
    bool IsRunning() const;
    int GetFrameCount() const;
    int GetCurrentFrame() const;

protected:
    void Paint(QPainter& painter) override;
    void OnImageChanged() override;
    void OnMTimer(int elapsedMs) override;

private:
    std::vector<QImage> frames_;
    std::vector<int> delays_;
    int frame_ = 0;
    int frameElapsed_ = 0;
    bool running_ = false;
    double spinnerAngle_ = 0;
};
