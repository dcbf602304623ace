#pragma once

#include "pagekit/CUIMessageBox.h"
#include "ui/MWindow.h"

#include <QObject>
#include <QTimer>

// Answers the next message box with its first (1) or second (2) button as
// soon as it is shown, however long the program takes to open it; a fixed
// delay would fire too early on a slow machine. The text of the box's
// message goes to *message when given.
inline void AnswerMessageBoxWhenOpen(int button, Text* message = nullptr)
{
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, [timer, button, message] {
        auto* box = dynamic_cast<MDialog*>(MWindow::FindByTitle(CUIMessageBox::kWindowTitle));
        if (!box || !box->IsWindowVisible())
            return;
        if (message && box->FindControl(CUIMessageBox::kMessageId))
            *message = box->FindControl(CUIMessageBox::kMessageId)->GetText();
        if (CUIMessageBox::AnswerOpenBox(button)) {
            timer->stop();
            timer->deleteLater();
        }
    });
    timer->start();
}
