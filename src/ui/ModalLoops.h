#pragma once

#include "base/Text.h"

#include <QPointer>

#include <atomic>
#include <vector>

class MWindow;
class QDialog;

// The nested event loops that run now, innermost last: a window's ShowModal,
// or a Qt dialog (file dialog, plain message box) run with RunDialog.
//
// The rule that keeps loops and windows apart: a window is never destroyed
// while a loop nested in it runs (a loop of one of its child windows, of a Qt
// dialog it owns, or any loop started inside its own). The code below such a
// loop still uses the window once the loop returns. MWindow::DestroyWindow
// called then ends those loops and destroys the window only after they have
// returned; a new loop asked for meanwhile does not start.
//
// The UI thread's only; the counters are readable from any thread.
class ModalLoops {
public:
    struct Loop {
        MWindow* window = nullptr;   // ShowModal's window, or the dialog's owner
        QPointer<QDialog> dialog;    // the Qt dialog, or null for a window's loop
        int level = 0;               // QThread::loopLevel() inside the loop
        bool ending = false;         // asked to end, not yet returned
    };

    // Registers a loop about to run; Leave when it has returned.
    void Enter(MWindow* window, QDialog* dialog);
    void Leave(MWindow* window, QDialog* dialog);
    // Marks a loop as asked to end: a window's (dialog null) or a Qt dialog's.
    void MarkEnding(const MWindow* window, const QDialog* dialog = nullptr);

    // Whether a loop of window's children or one started inside window's
    // own loop runs now.
    bool RunsNestedIn(const MWindow& window) const;
    // Ends those loops (closed without an answer).
    void EndNestedIn(const MWindow& window);
    // Ends the innermost loop, closed without an answer, unless it is the
    // loop of `keep`; false when there was none to end.
    bool EndInnermost(const MWindow* keep);

    const std::vector<Loop>& Running() const { return loops_; }
    // Loops asked to end that have not returned yet.
    bool AnyEnding() const;

private:
    std::vector<Loop> loops_;
};

// Runs a Qt dialog modally over owner and returns its result
// (QDialog::Accepted or Rejected). The dialog must have no parent widget, so
// that no dying window deletes it under its own loop; it stays above the
// owner as its transient window. Rejected at once while the owner is being
// destroyed.
int RunDialog(QDialog& dialog, MWindow* owner);

// A plain information box over owner with one button.
void ShowInformation(MWindow* owner, const Text& title, const Text& message);
