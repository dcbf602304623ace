#pragma once

#include "pagekit/TextCatalogue.h"
#include "platform/Folders.h"
#include "ui/MWindow.h"

#include <QTimer>

#include <functional>
#include <memory>

// Runs an action once a window with the title is shown, from the event loop
// that a modal call runs meanwhile. Stops looking when destroyed.
class WhenShown {
public:
    WhenShown(const Text& title, std::function<void(MWindow&)> action)
    {
        timer_->setInterval(5);
        QObject::connect(timer_.get(), &QTimer::timeout, [this, title, action = std::move(action)] {
            MWindow* window = MWindow::FindByTitle(title);
            if (!window || !window->IsWindowVisible())
                return;
            timer_->stop();
            shown_ = true;
            action(*window);
        });
        timer_->start();
    }
    WhenShown(const WhenShown&) = delete;
    WhenShown& operator=(const WhenShown&) = delete;
    bool Shown() const { return shown_; }

private:
    std::unique_ptr<QTimer> timer_ = std::make_unique<QTimer>();
    bool shown_ = false;
};

// The shipped language files of the module folder, in a language of the test's choice.
struct ShippedTexts {
    std::atomic<int32_t> language{1033};
    TextCatalogue texts{GetModuleFolder(), language};
};
