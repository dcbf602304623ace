/*
 * Reports how editing of a line edit ends by filtering the editor's own events and calling the
 * stored callback once for each ending event.
 */
#include "ui/EditEndWatch.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

EditEndWatch::EditEndWatch(QLineEdit& editor, std::function<void(End)> ended) : ended_(std::move(ended))
{
    editor.installEventFilter(this);
}

bool EditEndWatch::eventFilter(QObject*, QEvent* e)
{
    if (e->type() == QEvent::FocusOut) {
        ended_(End::FocusLost);
        // Returning false lets the field still handle losing its focus after the callback has run.
        return false;
    }
    if (e->type() != QEvent::KeyPress)
        return false;
    switch (static_cast<QKeyEvent*>(e)->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        ended_(End::Return);
        return true;
    case Qt::Key_Escape:
        ended_(End::Escape);
        return true;
    default:
        return false;
    }
}
