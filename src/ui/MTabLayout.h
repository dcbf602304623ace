#pragma once

#include "ui/MControl.h"

#include <functional>
#include <utility>

// A page: a container whose controls show and hide with it. A tab control
// shows the page of the selected tab and hides the others.
class MTabLayout : public MControl {
public:
    static constexpr const char16_t* kClassName = u"MTabLayout";
    Text GetClass() const override { return kClassName; }
    bool TakesMouse() const override { return false; }

    // What fills the page with its controls, run once, before the page first
    // shows (a page built on first show). UI thread.
    void SetFiller(std::function<void()> fill) { filler_ = std::move(fill); }
    void Fill()
    {
        if (auto fill = std::exchange(filler_, nullptr))
            fill();
    }

protected:
    void Paint(QPainter& painter) override { PaintBackground(painter); }

private:
    std::function<void()> filler_;
};
