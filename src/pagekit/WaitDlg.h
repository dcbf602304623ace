#pragma once

#include "ui/MDialog.h"

// The small square with the animated loading picture that covers the main
// window while the worker runs a task.
class WaitDlg : public MDialog {
public:
    static constexpr char16_t kWindowTitle[] = u"WaitDlg";
    static constexpr int kPictureId = 30;
    static constexpr int kSize = 102;

    // Creates the dialog centred over parent and shows it modally; returns
    // when it is closed (DoOK from any thread, or a close message).
    int Show(MWindow& parent);

    bool OnInitDialog() override;
    void InitUI() override;

protected:
    int ExtraWindowFlags() const override;
};
