/*
 * Provides RecordingDialog, an MDialog for the UI tests that logs what reaches its overrides into
 * public vectors: window messages, notifications, timers, lifecycle calls and left presses. Tests
 * read these vectors after pumping events. Tests plug in behaviour through buildUi, which InitUI
 * runs during creation, and through onTimer, which runs after each timer id is recorded.
 */
#pragma once

#include "support/PumpUntil.h"
#include "ui/MDialog.h"

#include <QCoreApplication>
#include <QThread>

#include <functional>
#include <string>
#include <vector>

// One OnMessage call; the defaulted equality lets tests compare whole vectors of them.
struct Notification {
    int id;
    int code;
    WParam wParam;
    LParam lParam;
    bool operator==(const Notification&) const = default;
};

struct WindowMessage {
    uint32_t msg;
    WParam wParam;
    LParam lParam;
    // True when the message was handled on the application object's thread.
    bool onUiThread;
};

// A dialog that records what reaches its virtual operations.
class RecordingDialog : public MDialog {
public:
    std::vector<Notification> notifications;
    std::vector<WindowMessage> messages;
    std::vector<int> timers;
    std::vector<std::string> calls;
    std::vector<std::pair<int, int>> presses;
    std::function<void(RecordingDialog&)> buildUi;
    std::function<void(RecordingDialog&, int)> onTimer;

    bool CreateAt(int width = 400, int height = 300, MWindow* parent = nullptr,
                  const Text& title = u"RecordingDialog")
    {
        return Create(parent, title, 0, 0, width, height);
    }

    LResult OnWindowMessage(uint32_t msg, WParam wParam, LParam lParam) override
    {
        // Timer messages are not recorded, so a running timer cannot upset tests that count
        // messages; every message still goes on to MDialog.
        if (msg != kWmTimer)
            messages.push_back({msg, wParam, lParam, QThread::currentThread() == QCoreApplication::instance()->thread()});
        return MDialog::OnWindowMessage(msg, wParam, lParam);
    }
    bool OnInitDialog() override
    {
        calls.push_back("OnInitDialog");
        return MDialog::OnInitDialog();
    }
    void InitUI() override
    {
        calls.push_back("InitUI");
        if (buildUi)
            buildUi(*this);
    }
    void UISize() override { calls.push_back("UISize"); }
    LResult OnMessage(int id, int code, WParam wParam, LParam lParam) override
    {
        notifications.push_back({id, code, wParam, lParam});
        // Answers 1 for every notification without passing it on to MDialog.
        return 1;
    }
    void OnLButtonDown(int x, int y) override
    {
        presses.emplace_back(x, y);
        MDialog::OnLButtonDown(x, y);
    }
    void OnTimer(int id) override
    {
        timers.push_back(id);
        if (onTimer)
            onTimer(*this, id);
    }

    // Returns, in arrival order, the codes of the notifications from control id; the result is
    // empty if that control sent none.
    std::vector<int> CodesOf(int id) const
    {
        std::vector<int> codes;
        for (const Notification& n : notifications) {
            if (n.id == id)
                codes.push_back(n.code);
        }
        return codes;
    }
};
