/*
 * Tracks the nested event loops in loops_, innermost last, so that destroying a window can first
 * end every loop that still depends on it. Enter records a loop just before it runs and Leave
 * removes it afterwards. MarkEnding and End set the ending flag, and EndNestedIn and EndInnermost
 * use that flag to skip loops already closing. RunDialog wraps a Qt dialog's exec() in that
 * Enter/Leave pair.
 */
#include "ui/ModalLoops.h"

#include "ui/Manager.h"
#include "ui/MWindow.h"
#include "ui/QtText.h"
#include "ui/UiCall.h"

#include <QDialog>
#include <QMessageBox>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>

namespace {

bool IsWithin(const MWindow* window, const MWindow& ancestor)
{
    for (const MWindow* at = window; at; at = at->GetParent()) {
        if (at == &ancestor)
            return true;
    }
    return false;
}

// A loop that must return before `window` may be destroyed, other than the
// window's own.
bool NestedIn(const ModalLoops::Loop& loop, const MWindow& window)
{
    // A dialog counts when it is owned by the window or by any descendant. A window loop counts
    // only for a strict descendant, because the window's own loop is not nested in it.
    if (loop.dialog)
        return IsWithin(loop.window, window);
    return loop.window != &window && IsWithin(loop.window, window);
}

void End(ModalLoops::Loop& loop)
{
    // The flag is set before the loop is told to close, so anything run from reject or EndModal
    // already sees the loop as ending.
    loop.ending = true;
    if (loop.dialog)
        loop.dialog->reject();
    else if (loop.window)
        loop.window->EndModal(0);
}

} // namespace

void ModalLoops::Enter(MWindow* window, QDialog* dialog)
{
    // The level is one above the current loop level, which is the depth the loop about to run will
    // have.
    loops_.push_back(Loop{window, dialog, QThread::currentThread()->loopLevel() + 1, false});
}

void ModalLoops::Leave(MWindow* window, QDialog* dialog)
{
    // Loops return innermost first; search from the end all the same.
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
        if (it->window == window && (dialog ? it->dialog == dialog : it->dialog.isNull())) {
            // std::next(it).base() is the forward iterator to the same element that it points at.
            loops_.erase(std::next(it).base());
            return;
        }
    }
}

void ModalLoops::MarkEnding(const MWindow* window, const QDialog* dialog)
{
    for (Loop& loop : loops_) {
        if (dialog ? loop.dialog == dialog : (loop.window == window && loop.dialog.isNull()))
            loop.ending = true;
    }
}

bool ModalLoops::RunsNestedIn(const MWindow& window) const
{
    bool inside = false;
    for (const Loop& loop : loops_) {
        // Every loop after the window's own loop was started inside it. Example: with loops [A's
        // own loop, a dialog of an unrelated window], the call returns true for A at the second
        // entry.
        if (inside || NestedIn(loop, window))
            return true;
        inside = loop.window == &window && loop.dialog.isNull();
    }
    return false;
}

void ModalLoops::EndNestedIn(const MWindow& window)
{
    bool inside = false;
    std::vector<size_t> ending;
    for (size_t i = 0; i < loops_.size(); ++i) {
        if (inside || NestedIn(loops_[i], window))
            ending.push_back(i);
        inside = inside || (loops_[i].window == &window && loops_[i].dialog.isNull());
    }
    // Innermost first, as they will return.
    for (auto it = ending.rbegin(); it != ending.rend(); ++it) {
        // Loops are ended innermost first. Each stored index is re-checked against the list's
        // current size, and loops already ending are skipped.
        if (*it < loops_.size() && !loops_[*it].ending)
            End(loops_[*it]);
    }
}

bool ModalLoops::EndInnermost(const MWindow* keep)
{
    for (auto it = loops_.rbegin(); it != loops_.rend(); ++it) {
        if (it->ending)
            continue;
        // Stops at keep's own loop, which leaves it and every loop outside it running.
        if (it->dialog.isNull() && it->window == keep)
            return false;
        End(*it);
        return true;
    }
    return false;
}

bool ModalLoops::AnyEnding() const
{
    return std::any_of(loops_.begin(), loops_.end(), [](const Loop& loop) { return loop.ending; });
}

int RunDialog(QDialog& dialog, MWindow* owner)
{
    return UiCall([&] {
        if (owner && owner->IsBeingDestroyed())
            return static_cast<int>(QDialog::Rejected);
        if (QWidget* ownerWidget = owner ? owner->GetWidget() : nullptr) {
            // winId() creates the native window now, so windowHandle() is non-null and the dialog
            // can be made transient for the owner's top-level window.
            dialog.winId();
            if (QWindow* handle = dialog.windowHandle())
                handle->setTransientParent(ownerWidget->window()->windowHandle());
        }
        dialog.setWindowModality(Qt::ApplicationModal);
        ModalLoops& loops = Manager::Instance().Loops();
        // finished marks the loop as ending as soon as the dialog closes, before exec() returns
        // and Leave removes it. The connection's context is the dialog, so the connection ends
        // with it.
        QObject::connect(&dialog, &QDialog::finished, &dialog,
                         [&loops, &dialog] { loops.MarkEnding(nullptr, &dialog); });
        loops.Enter(owner, &dialog);
        const int result = dialog.exec();
        loops.Leave(owner, &dialog);
        return result;
    });
}

void ShowInformation(MWindow* owner, const Text& title, const Text& message)
{
    UiCall([&] {
        QMessageBox box(QMessageBox::Information, ToQString(title), ToQString(message), QMessageBox::Ok);
        RunDialog(box, owner);
    });
}
