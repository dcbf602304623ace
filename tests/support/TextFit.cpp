/*
 * Finds texts a control cannot show whole by painting each visible, non-editable control of a
 * dialog into a device whose paint engine keeps only the text items drawn, each with its box
 * mapped through the painter's current transform. The runs are then joined into lines that share a
 * baseline. Each line is matched against the texts the control was given: its own text and its
 * list or combo entries. A line is reported when it carries an ellipsis its source lacks, or when
 * its box leaves the widget's rectangle sideways or vertically, with half a pixel of tolerance.
 */
#include "support/TextFit.h"

#include "ui/DListBox.h"
#include "ui/MComboBox.h"
#include "ui/MEdit.h"
#include "ui/MTextArea.h"
#include "ui/QtText.h"

#include <QFontMetricsF>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPainter>
#include <QTextItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace {

// One run or joined line: the text drawn, its box after the painter's transform, and the font,
// which later measures the full source text at the same size.
struct DrawnLine {
    QString text;
    QRectF extent; // in the control's coordinates
    QFont font;
};

// Keeps the texts a control draws, with where they reach; draws nothing else.
class TextRecorder : public QPaintEngine {
public:
    // Claiming every feature keeps QPainter from emulating operations itself, so text arrives here
    // as text items.
    TextRecorder() : QPaintEngine(QPaintEngine::AllFeatures) {}
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return true; }
    // Only the transform is kept, so each text item is mapped with the transform in force when it
    // was drawn.
    void updateState(const QPaintEngineState& state) override
    {
        if (state.state() & QPaintEngine::DirtyTransform)
            transform_ = state.transform();
    }
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
    void drawPath(const QPainterPath&) override {}
    // The box starts at the baseline point: its top is the baseline minus the ascent, its width
    // the text's advance in the item's font, its height ascent plus descent. For example, baseline
    // 20, ascent 11 and descent 3 give a box from 9 to 23, which is then mapped into the control's
    // coordinates.
    void drawTextItem(const QPointF& p, const QTextItem& item) override
    {
        const QFontMetricsF metrics(item.font());
        const QString text = item.text();
        const QRectF line(p.x(), p.y() - metrics.ascent(), metrics.horizontalAdvance(text),
                          metrics.ascent() + metrics.descent());
        lines.push_back({text, transform_.mapRect(line), item.font()});
    }
    Type type() const override { return QPaintEngine::User; }

    // Filled while painting and read by the caller once the painter has ended.
    std::vector<DrawnLine> lines;

private:
    QTransform transform_;
};

// A paint device with the size and resolutions of a given widget, so the widget measures its text
// as it does on its own device; the text it draws lands in the recorder.
class RecordingDevice : public QPaintDevice {
public:
    explicit RecordingDevice(const QWidget& like) : like_(like) {}
    // The engine is mutable because paintEngine is a const method that must hand it out.
    QPaintEngine* paintEngine() const override { return &engine; }
    mutable TextRecorder engine;

protected:
    // Size, millimetres and DPI come from the widget; depth is fixed at 32, pixel ratio at 1, and
    // any other metric is 0.
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth: return like_.width();
        case PdmHeight: return like_.height();
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        // The scaled ratio is the ratio times the scale constant; with a ratio of 1 this is the
        // scale itself.
        case PdmDevicePixelRatioScaled: return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
        case PdmWidthMM: return like_.widthMM();
        case PdmHeightMM: return like_.heightMM();
        case PdmDpiX: return like_.logicalDpiX();
        case PdmDpiY: return like_.logicalDpiY();
        case PdmPhysicalDpiX: return like_.physicalDpiX();
        case PdmPhysicalDpiY: return like_.physicalDpiY();
        default: return 0;
        }
    }

private:
    const QWidget& like_;
};

// Spaces and line breaks are dropped so a line wrapped or cut at a space still matches its source;
// "Restore all" drawn as "Restore" is a substring of "Restoreall".
QString WithoutSpaces(QString text)
{
    text.remove(QLatin1Char(' '));
    text.remove(QLatin1Char('\n'));
    text.remove(QLatin1Char('\r'));
    return text;
}

// The texts a control was given to show: its text and its entries.
std::vector<QString> GivenTexts(MControl& control)
{
    std::vector<QString> given;
    // Entries go in before the control's own text, so when a drawn line fits both, SourceOf
    // returns the entry.
    if (auto* list = dynamic_cast<DListBox*>(&control)) {
        for (int i = 0; i < list->GetItemCount(); ++i)
            given.push_back(ToQString(list->GetItemText(i)));
    }
    if (auto* combo = dynamic_cast<MComboBox*>(&control)) {
        for (int i = 0; i < combo->GetItemCount(); ++i)
            given.push_back(ToQString(combo->GetItemText(i)));
    }
    const QString own = ToQString(control.GetText());
    // An empty own text is left out; a control with no entries and no text yields an empty list.
    if (!own.isEmpty())
        given.push_back(own);
    return given;
}

// Which given text a drawn line shows; empty when none.
QString SourceOf(const QString& drawn, const std::vector<QString>& given)
{
    // The ellipsis is removed too, so "Mac…" becomes "Mac" and matches the first given text
    // containing it, such as "Macro 1". A line of only an ellipsis or spaces leaves nothing to
    // search for and matches no text.
    const QString bare = WithoutSpaces(drawn).remove(QChar(0x2026));
    for (const QString& text : given) {
        if (!bare.isEmpty() && WithoutSpaces(text).contains(bare))
            return text;
    }
    return {};
}

// Qt draws a line in runs of one font each (an ellipsis often comes from
// another font than the text before it); joins the runs on one baseline.
std::vector<DrawnLine> JoinRuns(std::vector<DrawnLine> runs)
{
    // Runs are ordered top to bottom by their bottom edge; runs whose bottoms lie within half a
    // pixel count as one baseline and are ordered left to right.
    std::stable_sort(runs.begin(), runs.end(), [](const DrawnLine& a, const DrawnLine& b) {
        if (std::abs(a.extent.bottom() - b.extent.bottom()) > 0.5)
            return a.extent.bottom() < b.extent.bottom();
        return a.extent.left() < b.extent.left();
    });
    std::vector<DrawnLine> lines;
    for (DrawnLine& run : runs) {
        // A run joins the previous line when their bottoms are within half a pixel: its text is
        // appended and the boxes are united. The joined line keeps the font of its first run.
        if (!lines.empty() && std::abs(lines.back().extent.bottom() - run.extent.bottom()) <= 0.5) {
            lines.back().text += run.text;
            lines.back().extent = lines.back().extent.united(run.extent);
        } else {
            lines.push_back(std::move(run));
        }
    }
    return lines;
}

// A control counts only when it has a widget that is visible and has nonzero width and height.
bool VisibleUpTo(const MControl& control)
{
    const QWidget* widget = control.GetWidget();
    return widget && widget->isVisible() && widget->width() > 0 && widget->height() > 0;
}

} // namespace

// Prints, for instance: control 5 "Macro 1" drawn as "Mac…": needs 52 px, has 30.
std::ostream& operator<<(std::ostream& out, const TextMisfit& misfit)
{
    return out << "control " << misfit.id << " \"" << misfit.text.toStdString() << "\" drawn as \""
               << misfit.shown.toStdString() << "\": needs " << misfit.needed << " px, has " << misfit.available;
}

std::vector<TextMisfit> FindTextMisfits(const MDialog& window)
{
    std::vector<TextMisfit> misfits;
    for (MControl* control : window.GetControls()) {
        // Editable fields scroll their text; they never cut it off for good.
        if (!VisibleUpTo(*control) || dynamic_cast<MEdit*>(control) || dynamic_cast<MTextArea*>(control))
            continue;
        // VisibleUpTo has already ensured that the widget exists.
        QWidget& widget = *control->GetWidget();
        const std::vector<QString> given = GivenTexts(*control);
        if (given.empty())
            continue;
        // Rendering without DrawChildren records only this widget's own drawing; child widgets are
        // not painted into the device. The painter has its own scope so painting is finished
        // before the lines are read.
        RecordingDevice device(widget);
        {
            QPainter painter(&device);
            widget.render(&painter, QPoint(), QRegion(), QWidget::DrawWindowBackground);
        }
        const QRectF bounds(0, 0, widget.width(), widget.height());
        // Each joined line yields at most one misfit; an ellipsis is checked first, then
        // horizontal overflow, then vertical overflow.
        for (const DrawnLine& line : JoinRuns(std::move(device.engine.lines))) {
            const QString source = SourceOf(line.text, given);
            // An ellipsis that the source text does not contain was added by elision. The line
            // then needs the source's advance in the line's font, rounded up, and has the drawn
            // width, truncated.
            if (line.text.contains(QChar(0x2026)) && !source.contains(QChar(0x2026))) {
                const QFontMetricsF metrics(line.font);
                misfits.push_back({control->GetID(), source.isEmpty() ? line.text : source, line.text,
                                   static_cast<int>(std::ceil(metrics.horizontalAdvance(source))),
                                   static_cast<int>(line.extent.width())});
            } else if (line.extent.right() > bounds.right() + 0.5 || line.extent.left() < -0.5) {
                misfits.push_back({control->GetID(), source, line.text, static_cast<int>(std::ceil(line.extent.right())),
                                   widget.width()});
            } else if (line.extent.bottom() > bounds.bottom() + 0.5 || line.extent.top() < -0.5) {
                misfits.push_back({control->GetID(), source, line.text, static_cast<int>(std::ceil(line.extent.bottom())),
                                   widget.height()});
            }
        }
    }
    return misfits;
}
