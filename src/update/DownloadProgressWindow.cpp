/*
 * Lays out and drives the download progress dialog. InitUI creates the caption, a grey track with
 * a blue fill of zero width on top of it, the percentage line and a hidden activity ring.
 * SetProgress later finds those controls by id, switches between the bar and the ring, and
 * stretches the fill. Open places the window centred over its parent and shows it.
 */
#include "update/DownloadProgressWindow.h"

#include "base/Format.h"
#include "ui/CGifPicture.h"
#include "ui/MText.h"
#include "update/HttpTransfer.h"

namespace {

constexpr int kMargin = 16;
constexpr int kBarTop = 52;
constexpr int kBarHeight = 10;
// This is 340 - 2 * 16 = 308 pixels, the track width the fill grows across.
constexpr int kBarWidth = DownloadProgressWindow::kWidth - 2 * kMargin;
constexpr int kRingSize = 28;

} // namespace

DownloadProgressWindow::DownloadProgressWindow(Text caption, Text activityText)
    : caption_(std::move(caption)), activityText_(std::move(activityText))
{
}

int DownloadProgressWindow::ExtraWindowFlags() const
{
    return Qt::Tool;
}

bool DownloadProgressWindow::Open(MWindow& parent)
{
    const MRect area = parent.GetWindowRect();
    // For a parent at left 100 that is 800 wide, left is 100 + (800 - 340) / 2 = 330; a parent
    // narrower than the window puts the window's left edge outside the parent.
    const int left = area.left + (area.Width() - kWidth) / 2;
    const int top = area.top + (area.Height() - kHeight) / 2;
    if (!Create(&parent, kWindowTitle, left, top, kWidth, kHeight))
        return false;
    ShowWindow(kSwShow);
    return true;
}

void DownloadProgressWindow::InitUI()
{
    auto* caption = CreateControl<MText>(kCaptionId, {kMargin, 14, kWidth - kMargin, 40}, caption_);
    caption->SetTextColor(MakeRgb(0xEE, 0xEE, 0xEE));
    caption->SetFontSize(15);
    auto* track = CreateControl<MText>(kTrackId, {kMargin, kBarTop, kMargin + kBarWidth, kBarTop + kBarHeight});
    track->SetBkColor(MakeRgb(0x55, 0x55, 0x55));
    // The left and right edges both start at kMargin, so the fill stays empty until SetProgress
    // widens it.
    auto* fill = CreateControl<MText>(kFillId, {kMargin, kBarTop, kMargin, kBarTop + kBarHeight});
    fill->SetBkColor(MakeRgb(0x2E, 0x9B, 0xF0));
    auto* percent = CreateControl<MText>(kPercentId, {kMargin, 72, kWidth - kMargin, 98}, u"0%");
    percent->SetTextColor(MakeRgb(0xCC, 0xCC, 0xCC));
    percent->SetAlignment(MText::kAlignCenter);
    const int ringLeft = (kWidth - kRingSize) / 2;
    // The ring spans 43 to 71 vertically, 28 pixels centred on the bar's middle at 57, and 156 to
    // 184 horizontally.
    auto* ring = CreateControl<CGifPicture>(kActivityId, {ringLeft, kBarTop - 9, ringLeft + kRingSize, kBarTop + 19});
    ring->SetImage(u"loading.gif");
    ring->SetVisible(false);
}

bool DownloadProgressWindow::OnInitDialog()
{
    MDialog::OnInitDialog();
    const MColor grey = MakeRgb(0x33, 0x33, 0x33);
    SetBackColor(grey, grey);
    SetTopMost(true);
    SetMTimer(10);
    return true;
}

void DownloadProgressWindow::SetProgress(int value)
{
    // The value is stored before the control lookup, so Progress() reflects it even when the
    // controls are not found.
    progress_ = value;
    auto* fill = FindControl<MText>(kFillId);
    auto* track = FindControl<MText>(kTrackId);
    auto* percent = FindControl<MText>(kPercentId);
    auto* ring = FindControl<CGifPicture>(kActivityId);
    if (!fill || !track || !percent || !ring)
        return;
    const bool unknown = value == kProgressUnknown;
    track->SetVisible(!unknown);
    fill->SetVisible(!unknown);
    ring->SetVisible(unknown);
    // For an unknown size the track and fill are hidden and the ring is switched on. The activity
    // text takes the place of the percentage.
    if (unknown) {
        ring->SetRunState(1, 0);
        ring->AddMTimer();
        percent->SetText(activityText_);
        return;
    }
    ring->SetRunState(0, 0);
    ring->RemoveMTimer();
    // Values outside 0 to 100 are clamped. For 50, the fill's right edge is 16 + 308 * 50 / 100 =
    // 170 and the text reads "50%"; 150 shows as 100.
    const int shown = std::clamp(value, 0, 100);
    fill->SetRect(kMargin, kBarTop, kMargin + kBarWidth * shown / 100, kBarTop + kBarHeight);
    percent->SetText(FormatText(u"%d%%", shown));
}
