/*
 * Builds the wait dialog: a small grey square, kept topmost and draggable, that holds the animated
 * loading picture and is shown modally, centred over its parent.
 */
#include "pagekit/WaitDlg.h"

#include "ui/CGifPicture.h"

int WaitDlg::ExtraWindowFlags() const
{
    return Qt::Tool;
}

int WaitDlg::Show(MWindow& parent)
{
    const MRect area = parent.GetWindowRect();
    // A parent at left 100 that is 800 wide gives a left of 100 + (800 - 102) / 2 = 449.
    const int left = area.left + (area.Width() - kSize) / 2;
    const int top = area.top + (area.Height() - kSize) / 2;
    if (!Create(&parent, kWindowTitle, left, top, kSize, kSize))
        return -1;
    return ShowModal();
}

void WaitDlg::InitUI()
{
    SetLayeredWindow(true);
    auto* picture = CreateControl<CGifPicture>(kPictureId, {1, 1, 101, 101});
    picture->SetImage(u"loading.gif");
    picture->SetRunState(1, 0);
    picture->AddMTimer();
}

bool WaitDlg::OnInitDialog()
{
    MDialog::OnInitDialog();
    const MColor grey = MakeRgb(0x33, 0x33, 0x33);
    SetBackColor(grey, grey);
    SetTopMost(true);
    SetMTimer(10);
    EnableWndDrag(true);
    return true;
}
