#pragma once

#include <memory>

class MWindow;
class WaitDlg;

// The controller's wait dialog. At most one is held; a new one replaces the
// one held before. Every operation runs on the UI thread, so the worker can
// close the dialog while the UI thread replaces it: the worker's call waits
// until the UI thread serves it, which it does from the new dialog's loop.
class WaitDialogHolder {
public:
    WaitDialogHolder();
    ~WaitDialogHolder();
    WaitDialogHolder(const WaitDialogHolder&) = delete;
    WaitDialogHolder& operator=(const WaitDialogHolder&) = delete;

    // Destroys the held dialog (an open one is closed first), then shows a
    // new one modally over parent; returns when that one is closed.
    void ShowWaitDialog(MWindow& parent);
    // Closes the held dialog if it is open, as its DoOK does. Any thread.
    void CloseWaitDialog();
    // Destroys the held dialog. Its owner calls it before the parent window
    // goes, so that the dialog never outlives the window it covers.
    void DestroyWaitDialog();
    // Whether the held dialog is shown now.
    bool IsOpen() const;
    // The dialog held, open or already closed; null before the first one.
    WaitDlg* Get() const;

private:
    // Shared with the ShowWaitDialog call that runs its loop, so that a
    // replacement from inside that loop does not delete it under the call.
    std::shared_ptr<WaitDlg> dialog_;
};
