/*
 * Holds the one wait dialog and runs each operation through UiCall on the UI thread, so the
 * worker's close and the UI thread's replacement never touch the pointer at once.
 */
#include "pagekit/WaitDialogHolder.h"

#include "pagekit/WaitDlg.h"
#include "ui/UiCall.h"

WaitDialogHolder::WaitDialogHolder() = default;

WaitDialogHolder::~WaitDialogHolder()
{
    DestroyWaitDialog();
}

void WaitDialogHolder::DestroyWaitDialog()
{
    UiCall([&] {
        if (dialog_)
            dialog_->DestroyDialog();
        dialog_.reset();
    });
}

void WaitDialogHolder::ShowWaitDialog(MWindow& parent)
{
    UiCall([&] {
        if (dialog_)
            dialog_->DestroyDialog();
        // This local copy keeps the dialog alive through its modal loop even if a later
        // ShowWaitDialog replaces dialog_ from inside that loop.
        const auto dialog = std::make_shared<WaitDlg>();
        dialog_ = dialog;
        dialog->Show(parent);
    });
}

void WaitDialogHolder::CloseWaitDialog()
{
    UiCall([&] {
        if (dialog_)
            dialog_->DoOK();
    });
}

bool WaitDialogHolder::IsOpen() const
{
    return UiCall([&] { return dialog_ && dialog_->IsWindowVisible(); });
}

WaitDlg* WaitDialogHolder::Get() const
{
    return UiCall([&] { return dialog_.get(); });
}
