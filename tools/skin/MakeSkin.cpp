// Renders the skin of the dark theme: every button, check mark, field,
// icon and background the windows name, with their states side by side
// (buttons and fields: normal, hover, pressed, disabled; check and radio
// marks: those four unchecked, then checked). Drawn from code so the skin is
// reproducible and reviewable; run at build time with the output folder and,
// optionally, the icon theme folder that receives the program's icon.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// Paints the dark skin's PNG strips, a looping GIF and, when a second folder is given, a theme's
// application icons, all from the colour constants below. Every strip goes through Save, which
// lays out cells side by side and calls a per-cell callback with that cell's rectangle and index,
// so the index doubles as the widget state. The glyph functions draw into a given square with
// whatever pen the caller set, so one shape serves buttons, tabs and headers at any size. main
// sets the output folder before any rendering, and each writer clears a shared success flag on
// failure instead of stopping, so one run reports every failed file.
const QColor kBackground(0x1b, 0x1d, 0x23);
const QColor kPanel(0x22, 0x25, 0x2d);
const QColor kSurface(0x2a, 0x2e, 0x38);
const QColor kSurfaceHover(0x34, 0x39, 0x46);
const QColor kField(0x14, 0x16, 0x1b);
const QColor kBorder(0x3a, 0x3f, 0x4b);
const QColor kText(0xd8, 0xdb, 0xe2);
const QColor kTextDim(0x8a, 0x8f, 0x9c);
const QColor kTextDisabled(0x5a, 0x5f, 0x6b);
const QColor kAccent(0x00, 0xb4, 0xff);
const QColor kAccentPressed(0x00, 0x8c, 0xc8);

// Cell order in every multi-state strip: state s sits at x = s times the cell width.
enum State { kNormal, kHover, kPressed, kDisabled };

using Cell = std::function<void(QPainter&, const QRectF&, int state)>;

// Output root for Save, SaveGif and the program icon; main assigns it before any render call, and
// relative names are joined to it with a slash.
QString g_folder;
// Cleared by any failed write; main turns it into exit code 1 only after every image has still
// been attempted.
bool g_ok = true;

// Renders `states` cells of w × h side by side and saves them.
void Save(const QString& name, int w, int h, int states, const Cell& cell)
{
    // A 30-pixel button with 4 states gives a 120 × 30 strip, cell s starting at x = 30·s.
    QImage image(w * states, h, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    for (int s = 0; s < states; ++s) {
        // Saving and restoring around each cell keeps one cell's pen, brush or transform (img_edit
        // rotates the painter) from reaching the next cell.
        painter.save();
        cell(painter, QRectF(s * w, 0, w, h), s);
        painter.restore();
    }
    // Ending the painter first makes sure all drawing has reached the image before it is written.
    painter.end();
    const QString path = g_folder + "/" + name;
    // Names may hold subfolders such as "icon/", so the parent folder is created first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A failed save is reported and recorded, but rendering goes on with the next image.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "make_skin: cannot write %s\n", qPrintable(path));
        g_ok = false;
    }
}

// White for the pressed state sits on the darker pressed plate; any index outside the four states
// falls back to the normal text colour.
QColor GlyphColor(int state)
{
    switch (state) {
    case kHover:
        return kAccent;
    case kPressed:
        return Qt::white;
    case kDisabled:
        return kTextDisabled;
    default:
        return kText;
    }
}

// The rounded plate behind a small image button when it is hovered or pressed.
void HoverPlate(QPainter& p, const QRectF& r, int state)
{
    // Normal and disabled cells stay transparent behind the glyph.
    if (state != kHover && state != kPressed)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(state == kPressed ? kAccentPressed : kSurfaceHover);
    // The half-pixel inset keeps the rounded shape inside the cell edges, as Face does.
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

QPen GlyphPen(const QRectF& r, int state)
{
    // The width follows the cell but never drops below 1.5: a 30-pixel cell gives 30/14 ≈ 2.14, a
    // 20-pixel cell 1.43, raised to 1.5.
    QPen pen(GlyphColor(state), std::max(1.5, r.width() / 14.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    return pen;
}

// Image buttons: a glyph drawn into the centre square of the cell.
using Glyph = std::function<void(QPainter&, const QRectF& square)>;

void GlyphButton(const QString& name, int size, const Glyph& glyph)
{
    // Capturing size and glyph by reference is enough because Save calls the lambda before it
    // returns.
    Save(name, size, size, 4, [&](QPainter& p, const QRectF& r, int state) {
        HoverPlate(p, r, state);
        // 28% of the size stays free on each side: 30 gives an 8.4 inset and a 13.2 square, 20
        // gives 5.6 and 8.8.
        const double inset = size * 0.28;
        p.setPen(GlyphPen(r, state));
        p.setBrush(Qt::NoBrush);
        glyph(p, r.adjusted(inset, inset, -inset, -inset));
    });
}

void Cross(QPainter& p, const QRectF& q)
{
    p.drawLine(q.topLeft(), q.bottomRight());
    p.drawLine(q.topRight(), q.bottomLeft());
}

void Minus(QPainter& p, const QRectF& q)
{
    p.drawLine(QPointF(q.left(), q.center().y()), QPointF(q.right(), q.center().y()));
}

void Plus(QPainter& p, const QRectF& q)
{
    Minus(p, q);
    p.drawLine(QPointF(q.center().x(), q.top()), QPointF(q.center().x(), q.bottom()));
}

void Globe(QPainter& p, const QRectF& q)
{
    p.drawEllipse(q);
    // Narrowing by 30% of the width on each side turns the second ellipse into a meridian; Minus
    // adds the equator.
    p.drawEllipse(q.adjusted(q.width() * 0.3, 0, -q.width() * 0.3, 0));
    Minus(p, q);
}

void Pencil(QPainter& p, const QRectF& q)
{
    // A closed outline a quarter of the square wide, running from the bottom-left corner to the
    // top-right corner.
    QPainterPath path;
    path.moveTo(q.left(), q.bottom());
    path.lineTo(q.left() + q.width() * 0.25, q.bottom());
    path.lineTo(q.right(), q.top() + q.height() * 0.25);
    path.lineTo(q.right() - q.width() * 0.25, q.top());
    path.lineTo(q.left(), q.bottom() - q.height() * 0.25);
    path.closeSubpath();
    p.drawPath(path);
}

void Arrow(QPainter& p, const QRectF& q, bool down)
{
    const double x = q.center().x();
    const double tip = down ? q.bottom() : q.top();
    const double tail = down ? q.top() : q.bottom();
    // Negative for a downward arrow so the barbs rise from the bottom tip, positive so they fall
    // from the top tip; each barb spreads 40% of the width sideways.
    const double head = q.height() * (down ? -0.4 : 0.4);
    p.drawLine(QPointF(x, tail), QPointF(x, tip));
    p.drawLine(QPointF(x, tip), QPointF(x - q.width() * 0.4, tip + head));
    p.drawLine(QPointF(x, tip), QPointF(x + q.width() * 0.4, tip + head));
}

// Import and export: an arrow into or out of a tray.
void TrayArrow(QPainter& p, const QRectF& q, bool in)
{
    // The arrow fills the top 62% of the square, above an open tray whose sides rise a quarter of
    // the height; in = true points the arrow down into the tray.
    const QRectF arrow(q.left(), q.top(), q.width(), q.height() * 0.62);
    Arrow(p, arrow, in);
    p.drawPolyline(QPolygonF{QPointF(q.left(), q.bottom() - q.height() * 0.25), q.bottomLeft(), q.bottomRight(),
                             QPointF(q.right(), q.bottom() - q.height() * 0.25)});
}

void Reset(QPainter& p, const QRectF& q)
{
    // Qt arcs start at three o'clock and count sixteenths of a degree anticlockwise, so 60°
    // through 340° leaves an 80° gap at the upper right.
    p.drawArc(q, 60 * 16, 280 * 16);
    // The arc's start at 60°; y is subtracted because screen y grows downward. The two barbs run
    // 35% of the size right and up from it.
    const QPointF end(q.center().x() + q.width() / 2 * std::cos(M_PI / 3),
                      q.center().y() - q.height() / 2 * std::sin(M_PI / 3));
    p.drawLine(end, end + QPointF(q.width() * 0.35, 0));
    p.drawLine(end, end + QPointF(0, -q.height() * 0.35));
}

void Clock(QPainter& p, const QRectF& q)
{
    p.drawEllipse(q);
    // The long hand ends 20% below the top, the short one 22% in from the right.
    p.drawLine(q.center(), QPointF(q.center().x(), q.top() + q.height() * 0.2));
    p.drawLine(q.center(), QPointF(q.right() - q.width() * 0.22, q.center().y()));
}

void Keyboard(QPainter& p, const QRectF& q)
{
    // The body keeps the middle 60% of the height; keys are four dots at 20–80% of its width, the
    // space bar a line from 30% to 70%.
    const QRectF body = q.adjusted(0, q.height() * 0.2, 0, -q.height() * 0.2);
    p.drawRoundedRect(body, 2, 2);
    for (int i = 0; i < 4; ++i)
        p.drawPoint(QPointF(body.left() + body.width() * (0.2 + 0.2 * i), body.top() + body.height() * 0.35));
    p.drawLine(QPointF(body.left() + body.width() * 0.3, body.top() + body.height() * 0.7),
               QPointF(body.right() - body.width() * 0.3, body.top() + body.height() * 0.7));
}

void House(QPainter& p, const QRectF& q)
{
    p.drawPolyline(QPolygonF{QPointF(q.left(), q.center().y()), QPointF(q.center().x(), q.top()),
                             QPointF(q.right(), q.center().y())});
    // The walls start one pixel above the middle so they meet the roof line, inset 18% from each
    // side.
    p.drawPolyline(QPolygonF{QPointF(q.left() + q.width() * 0.18, q.center().y() - 1),
                             QPointF(q.left() + q.width() * 0.18, q.bottom()),
                             QPointF(q.right() - q.width() * 0.18, q.bottom()),
                             QPointF(q.right() - q.width() * 0.18, q.center().y() - 1)});
}

void MacroGlyph(QPainter& p, const QRectF& q)
{
    for (int row = 0; row < 3; ++row) {
        // Rows at 15%, 50% and 85% of the height, each a dot at the left edge and a line from a
        // quarter across to the right.
        const double y = q.top() + q.height() * (0.15 + 0.35 * row);
        p.drawPoint(QPointF(q.left(), y));
        p.drawLine(QPointF(q.left() + q.width() * 0.25, y), QPointF(q.right(), y));
    }
}

void Bulb(QPainter& p, const QRectF& q)
{
    p.drawEllipse(QRectF(q.left() + q.width() * 0.15, q.top(), q.width() * 0.7, q.height() * 0.7));
    p.drawLine(QPointF(q.center().x() - q.width() * 0.15, q.bottom()),
               QPointF(q.center().x() + q.width() * 0.15, q.bottom()));
    for (int i = 0; i < 3; ++i) {
        // Rays at 0.2π, 0.5π and 0.8π (36°, 90°, 144°) around a point 35% down, each from 0.5 to
        // 0.62 of the width out; the sine is negated because y grows downward.
        const double a = M_PI * (0.2 + 0.3 * i);
        const QPointF c(q.center().x(), q.top() + q.height() * 0.35);
        p.drawLine(c + QPointF(std::cos(a), -std::sin(a)) * q.width() * 0.5,
                   c + QPointF(std::cos(a), -std::sin(a)) * q.width() * 0.62);
    }
}

void Gear(QPainter& p, const QRectF& q)
{
    const QPointF c = q.center();
    const double r = q.width() / 2;
    // Eight teeth 45° apart, from 65% of the radius to the full radius, so they cross the 62% rim
    // drawn below.
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI * i / 4;
        p.drawLine(c + QPointF(std::cos(a), std::sin(a)) * r * 0.65, c + QPointF(std::cos(a), std::sin(a)) * r);
    }
    p.drawEllipse(c, r * 0.62, r * 0.62);
    p.drawEllipse(c, r * 0.25, r * 0.25);
}

// The face of a push button or field.
void Face(QPainter& p, const QRectF& r, int state, bool field)
{
    // Fields keep their dark fill in hover and pressed and show the state only through the accent
    // border; buttons change fill too. Disabled looks the same for both.
    QColor fill = field ? kField : kSurface;
    QColor border = kBorder;
    if (state == kHover) {
        fill = field ? kField : kSurfaceHover;
        border = kAccent;
    } else if (state == kPressed) {
        fill = field ? kField : kAccentPressed;
        border = kAccent;
    } else if (state == kDisabled) {
        fill = kPanel;
        border = kSurface;
    }
    p.setPen(QPen(border, 1));
    p.setBrush(fill);
    p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void Mark(QPainter& p, const QRectF& r, int state, bool checked, bool round)
{
    const QRectF box = r.adjusted(3, 3, -3, -3);
    // The edge is dim only for a normal unchecked mark; a checked mark keeps the accent edge even
    // in the normal state.
    const QColor edge = state == kDisabled ? kSurface : (state == kNormal && !checked ? kTextDim : kAccent);
    p.setPen(QPen(edge, 1.5));
    // Only a checked square is filled solid; radio marks and unchecked boxes keep the field fill,
    // the radio's dot drawn on top.
    p.setBrush(checked && !round ? (state == kDisabled ? kSurface : kAccent) : kField);
    if (round)
        p.drawEllipse(box);
    else
        p.drawRoundedRect(box, 3, 3);
    if (!checked)
        return;
    if (round) {
        p.setPen(Qt::NoPen);
        p.setBrush(state == kDisabled ? kTextDisabled : kAccent);
        // The dot's radius is a quarter of the box: 4.5 pixels in the 18-pixel box a 24-pixel cell
        // leaves.
        p.drawEllipse(box.center(), box.width() * 0.25, box.height() * 0.25);
        return;
    }
    QPen tick(state == kDisabled ? kTextDisabled : QColor(Qt::white), 2);
    tick.setCapStyle(Qt::RoundCap);
    tick.setJoinStyle(Qt::RoundJoin);
    p.setPen(tick);
    // The tick runs from 22% in at mid height, down to 42% in and a quarter above the bottom, then
    // up to 20% from the right edge.
    p.drawPolyline(QPolygonF{QPointF(box.left() + box.width() * 0.22, box.center().y()),
                             QPointF(box.left() + box.width() * 0.42, box.bottom() - box.height() * 0.25),
                             QPointF(box.right() - box.width() * 0.2, box.top() + box.height() * 0.28)});
}

void RenderButtons()
{
    // The cell size sets both pen width and glyph inset through GlyphButton; one glyph may serve
    // several names.
    GlyphButton("main_sysbtn_close.png", 30, Cross);
    GlyphButton("main_sysbtn_min.png", 30, Minus);
    GlyphButton("main_sysbtn_website.png", 30, Globe);
    GlyphButton("sysbtn_close.png", 30, Cross);
    GlyphButton("imgbtn_add.png", 20, Plus);
    GlyphButton("imgbtn_del.png", 20, Minus);
    GlyphButton("imgbtn_edit.png", 20, Pencil);
    GlyphButton("imgbtn_reset.png", 20, Reset);
    GlyphButton("imgbtn_import.png", 20, [](QPainter& p, const QRectF& q) { TrayArrow(p, q, true); });
    GlyphButton("imgbtn_export.png", 20, [](QPainter& p, const QRectF& q) { TrayArrow(p, q, false); });
    GlyphButton("btn_record_del.png", 20, Cross);
    GlyphButton("btn_record_up.png", 20, [](QPainter& p, const QRectF& q) { Arrow(p, q, false); });
    GlyphButton("btn_record_down.png", 20, [](QPainter& p, const QRectF& q) { Arrow(p, q, true); });
    GlyphButton("btn_record_time.png", 20, Clock);

    Save("btn_apply.png", 220, 36, 4, [](QPainter& p, const QRectF& r, int s) { Face(p, r, s, false); });
    Save("img_combobox.png", 220, 38, 4, [](QPainter& p, const QRectF& r, int s) {
        Face(p, r, s, true);
        // A triangle 10 wide and 6 tall whose centre sits 14 pixels left of the right edge and one
        // below the middle.
        const QPointF c(r.right() - 14, r.center().y() + 1);
        p.setPen(Qt::NoPen);
        p.setBrush(s == kDisabled ? kTextDisabled : (s == kNormal ? kTextDim : kAccent));
        p.drawPolygon(QPolygonF{c + QPointF(-5, -3), c + QPointF(5, -3), c + QPointF(0, 3)});
    });
    // The pencil on a list's selected row: a click on the row renames it.
    Save("img_edit.png", 16, 16, 1, [](QPainter& p, const QRectF& r, int) {
        p.setRenderHint(QPainter::Antialiasing);
        // Turning 45° anticlockwise about the cell centre puts the point, at negative x, at the
        // lower left.
        p.translate(r.center());
        p.rotate(-45);
        QPen pen(kAccent, 1.4);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // Body from the eraser end (right) to the sharpened end (left).
        p.drawRect(QRectF(-3.5, -2, 9, 4));
        // Marks off the last 2 units of the body, from x 3.5 to 5.5.
        p.drawLine(QPointF(3.5, -2), QPointF(3.5, 2));
        p.setBrush(kAccent);
        p.drawPolygon(QPolygonF{QPointF(-3.5, -2), QPointF(-7, 0), QPointF(-3.5, 2)});
    });
    Save("btn_checkbox.png", 24, 24, 8,
         [](QPainter& p, const QRectF& r, int s) { Mark(p, r, s % 4, s >= 4, false); });
    Save("btn_radiobox.png", 24, 24, 8,
         [](QPainter& p, const QRectF& r, int s) { Mark(p, r, s % 4, s >= 4, true); });
    // The keyboard selector's mark: absent, attached, hovered, chosen.
    Save("img_device_state.png", 28, 28, 4, [](QPainter& p, const QRectF& r, int s) {
        // Cell 0 uses the disabled grey, cells 1–3 the accent; only cell 3 adds the translucent
        // plate.
        QPen pen(s == 0 ? kTextDisabled : kAccent, 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        if (s == 3) {
            p.setBrush(QColor(0, 0xb4, 0xff, 50));
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        }
        p.setBrush(Qt::NoBrush);
        Keyboard(p, r.adjusted(3, 3, -3, -3));
    });
}

void RenderIcons()
{
    const struct {
        const char* name;
        Glyph glyph;
    } icons[] = {{"home", House}, {"customkey", Keyboard}, {"macro", MacroGlyph}, {"light", Bulb}, {"config", Gear}};
    for (const auto& icon : icons) {
        // Tab icons draw the glyph in the 18-pixel square a 3-pixel inset leaves, with GlyphPen's
        // 24/14 ≈ 1.71 width and no plate. The loop's icon is captured by reference, which holds
        // because Save calls the lambda before the next iteration.
        Save(QString("icon/tab_%1.png").arg(icon.name), 24, 24, 4, [&](QPainter& p, const QRectF& r, int s) {
            p.setPen(GlyphPen(r, s));
            icon.glyph(p, r.adjusted(3, 3, -3, -3));
        });
    }
    const struct {
        const char* name;
        Glyph glyph;
    } headers[] = {{"keyboard", Keyboard}, {"macro", MacroGlyph}, {"lightmode", Bulb}, {"config", Gear}};
    for (const auto& icon : headers) {
        // Header icons: one 48-pixel cell, glyph in the 24-pixel square a 12-pixel inset leaves.
        Save(QString("icon/icon_%1.png").arg(icon.name), 48, 48, 1, [&](QPainter& p, const QRectF& r, int) {
            QPen pen(kAccent, 2.5);
            pen.setCapStyle(Qt::RoundCap);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
            icon.glyph(p, r.adjusted(12, 12, -12, -12));
        });
    }
    Save("icon/icon_circle.png", 12, 12, 1, [](QPainter& p, const QRectF& r, int) {
        p.setPen(QPen(kTextDim, 1.5));
        p.drawEllipse(r.adjusted(2, 2, -2, -2));
    });
    Save("icon/icon_menu.png", 16, 16, 1, [](QPainter& p, const QRectF& r, int) {
        p.setPen(QPen(kTextDim, 1.5));
        MacroGlyph(p, r.adjusted(3, 3, -3, -3));
    });
    // The logo: a ring of the accent colour around a keycap.
    Save("logo/logo.png", 48, 48, 1, [](QPainter& p, const QRectF& r, int) {
        // The glow fades from accent at alpha 90 in the centre to transparent 22 pixels out,
        // inside the 24-pixel half width.
        QRadialGradient glow(r.center(), 22);
        glow.setColorAt(0, QColor(0, 0xb4, 0xff, 90));
        glow.setColorAt(1, QColor(0, 0xb4, 0xff, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(glow);
        p.drawEllipse(r);
        p.setPen(QPen(kAccent, 3));
        p.setBrush(Qt::NoBrush);
        // The ring is 32 pixels across; the keycap square below is 12.
        p.drawEllipse(r.adjusted(8, 8, -8, -8));
        p.setPen(QPen(kText, 2));
        p.drawRoundedRect(r.adjusted(18, 18, -18, -18), 2, 2);
    });
}

void RenderBackgrounds()
{
    Save("main_bkg.png", 1200, 720, 1, [](QPainter& p, const QRectF& r, int) {
        QLinearGradient shade(r.topLeft(), r.bottomLeft());
        shade.setColorAt(0, QColor(0x1f, 0x22, 0x29));
        shade.setColorAt(1, kBackground);
        p.fillRect(r, shade);
    });
    Save("bk_prompt.png", 390, 220, 1, [](QPainter& p, const QRectF& r, int) {
        p.setPen(QPen(kBorder, 1));
        p.setBrush(kPanel);
        p.drawRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
        p.setPen(QPen(kAccent, 2));
        // The accent line stops 6 pixels from each side, the panel's corner radius, so it stays
        // within the rounded corners.
        p.drawLine(QPointF(r.left() + 6, r.top() + 1), QPointF(r.right() - 6, r.top() + 1));
    });
}

// GIF image data of one frame: LZW codes of 8-bit palette indexes, packed
// least significant bit first into sub-blocks of at most 255 bytes.
QByteArray LzwBlocks(const QImage& indexed)
{
    // Indexes are 8-bit, so codes 0–255 stand for single indexes, 256 is clear, 257 ends the data
    // and new strings start at 258; 4095 is the largest 12-bit code.
    constexpr int kMinCodeSize = 8;
    constexpr int kClear = 1 << kMinCodeSize;
    constexpr int kMaxCode = 4095;
    QByteArray packed;
    uint32_t bits = 0;
    int bitCount = 0;
    int codeSize = kMinCodeSize + 1;
    // Each code goes above the pending bits and whole bytes leave low first; fewer than 8 bits
    // remain after each call, so at most 7 + 12 = 19 bits are held.
    const auto put = [&](int code) {
        bits |= static_cast<uint32_t>(code) << bitCount;
        bitCount += codeSize;
        while (bitCount >= 8) {
            packed.append(static_cast<char>(bits & 0xFF));
            bits >>= 8;
            bitCount -= 8;
        }
    };
    // next[code * 256 + index]: the code of that string followed by index, 0 when unknown.
    std::vector<uint16_t> next(4096 * 256, 0);
    // maxCode is the last assigned code; starting at the end code 257 makes the first new string
    // 258.
    int maxCode = kClear + 1;
    put(kClear);
    int current = -1;
    for (int y = 0; y < indexed.height(); ++y) {
        const uchar* line = indexed.constScanLine(y);
        for (int x = 0; x < indexed.width(); ++x) {
            const int index = line[x];
            if (current < 0) {
                current = index;
                continue;
            }
            // The current string extended by this index is already known, so keep extending it.
            if (const uint16_t known = next[current * 256 + index]) {
                current = known;
                continue;
            }
            // Otherwise emit the longest known string, record its extension as the next code and
            // restart from this pixel.
            put(current);
            next[current * 256 + index] = static_cast<uint16_t>(++maxCode);
            // Assigning 512 makes codeSize 10, so every later code is written with 10 bits.
            if (maxCode >= (1 << codeSize))
                ++codeSize;
            // A full table is announced with a clear code at the current width, then emptied and
            // both counters reset, matching what a decoder does on reading clear.
            if (maxCode == kMaxCode) {
                put(kClear);
                std::fill(next.begin(), next.end(), 0);
                codeSize = kMinCodeSize + 1;
                maxCode = kClear + 1;
            }
            current = index;
        }
    }
    // After the last string a clear code drops the width back to 9, so the end code 257 is written
    // with 9 bits.
    put(current);
    put(kClear);
    codeSize = kMinCodeSize + 1;
    put(kClear + 1);
    // Leftover bits fill the last byte, padded with zeros.
    if (bitCount > 0)
        packed.append(static_cast<char>(bits & 0xFF));

    QByteArray blocks;
    blocks.append(static_cast<char>(kMinCodeSize));
    // After the minimum code size byte, 600 packed bytes become sub-blocks of 255, 255 and 90,
    // each led by its length; a zero-length block ends the data.
    for (qsizetype at = 0; at < packed.size(); at += 255) {
        const QByteArray piece = packed.mid(at, 255);
        blocks.append(static_cast<char>(piece.size()));
        blocks.append(piece);
    }
    blocks.append('\0');
    return blocks;
}

void AppendWord(QByteArray& out, int value)
{
    // GIF stores 16-bit values low byte first: 300 is written as 0x2C, 0x01.
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>((value >> 8) & 0xFF));
}

// An endlessly looping GIF of the frames, each shown delayMs, all sharing one
// palette (Qt has no GIF writer).
bool SaveGif(const QString& name, const std::vector<QImage>& frames, const QList<QRgb>& palette, int delayMs)
{
    // The screen size comes from the first frame and each image descriptor repeats it, so frames
    // must not be empty and every frame must share that size.
    const int w = frames.front().width();
    const int h = frames.front().height();
    QByteArray gif("GIF89a");
    AppendWord(gif, w);
    AppendWord(gif, h);
    gif.append(static_cast<char>(0xF7)); // a global palette of 256 colours
    gif.append('\0');
    gif.append('\0');
    for (int i = 0; i < 256; ++i) {
        // Short palettes are padded with black, as the header declares a 256-entry table.
        const QRgb colour = i < palette.size() ? palette[i] : qRgb(0, 0, 0);
        gif.append(static_cast<char>(qRed(colour)));
        gif.append(static_cast<char>(qGreen(colour)));
        gif.append(static_cast<char>(qBlue(colour)));
    }
    // The application extension that makes viewers repeat the animation; its loop count 0 means
    // without end.
    gif.append(QByteArray("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19));
    for (const QImage& frame : frames) {
        gif.append(QByteArray("\x21\xF9\x04\x04", 4)); // each frame replaces the one before
        // GIF delays count hundredths of a second: 80 ms becomes 8.
        AppendWord(gif, delayMs / 10);
        gif.append(QByteArray("\x00\x00", 2));
        gif.append('\x2C');
        AppendWord(gif, 0);
        AppendWord(gif, 0);
        AppendWord(gif, w);
        AppendWord(gif, h);
        gif.append('\0');
        // No local palette and no interlace, so the global palette applies; ThresholdDither maps
        // each pixel to a palette entry without dithering.
        gif.append(LzwBlocks(frame.convertToFormat(QImage::Format_Indexed8, palette, Qt::ThresholdDither)));
    }
    gif.append('\x3B');
    // No folder is created here; main has already created g_folder.
    QFile file(g_folder + "/" + name);
    return file.open(QIODevice::WriteOnly) && file.write(gif) == gif.size();
}

// The wait dialog's animation: an accent arc running round a dim ring on the
// dialog's grey, twelve frames a turn.
void RenderLoadingAnimation()
{
    const QColor grey(0x33, 0x33, 0x33);
    const QColor track(0x4a, 0x4f, 0x5b);
    QList<QRgb> palette;
    // Two 128-step ramps from the grey, to the accent and to the track colour, fill all 256
    // entries. At t = 0.5 the red goes from 0x33 = 51 toward 0, lround(25.5) = 26.
    for (const QColor& to : {kAccent, track}) {
        for (int i = 0; i < 128; ++i) {
            const double t = i / 127.0;
            const auto mix = [t](int from, int to) { return static_cast<int>(std::lround(from + (to - from) * t)); };
            palette.append(qRgb(mix(grey.red(), to.red()), mix(grey.green(), to.green()), mix(grey.blue(), to.blue())));
        }
    }
    constexpr int kFrames = 12;
    std::vector<QImage> frames;
    for (int f = 0; f < kFrames; ++f) {
        QImage frame(100, 100, QImage::Format_ARGB32_Premultiplied);
        // The background matches the first palette entry exactly.
        frame.fill(grey);
        QPainter p(&frame);
        p.setRenderHint(QPainter::Antialiasing);
        // A 48-pixel ring centred in the 100-pixel frame at (50, 50).
        const QRectF ring(26, 26, 48, 48);
        p.setPen(QPen(track, 5));
        p.drawEllipse(ring);
        p.setPen(QPen(kAccent, 5, Qt::SolidLine, Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, anticlockwise.
        p.drawArc(ring, -f * (360 / kFrames) * 16, 100 * 16);
        p.end();
        frames.push_back(frame);
    }
    // 80 ms a frame makes one turn last 0.96 s.
    if (!SaveGif("loading.gif", frames, palette, 80)) {
        std::fprintf(stderr, "make_skin: cannot write loading.gif\n");
        g_ok = false;
    }
}

// The logo, in a 64-unit design square: a panel tile, an accent ring and a
// key cap. One description feeds the bitmaps and the scalable icon, so they
// cannot drift apart.
struct Logo {
    // The tile leaves a 2-unit margin; ring and key cap are both centred on (32, 32), the ring 40
    // across, the cap 14.
    QRectF tile{2, 2, 60, 60};
    qreal tileRadius = 12;
    QRectF ring{12, 12, 40, 40};
    qreal ringWidth = 5;
    QRectF cap{25, 25, 14, 14};
    qreal capRadius = 3;
    qreal capWidth = 3;
};

// Strokes keep at least one device pixel, so the small sizes stay legible.
QImage RenderLogo(int size)
{
    const Logo logo;
    const qreal scale = size / 64.0;
    // Widths are in design units, and 1/scale design units is one device pixel. At 16 pixels the
    // scale is 0.25: the cap's 3 rises to 4 (one pixel), the ring's 5 stays (1.25 pixels).
    const auto stroke = [scale](qreal width) { return std::max(width, 1.0 / scale); };
    QImage icon(size, size, QImage::Format_ARGB32_Premultiplied);
    icon.fill(Qt::transparent);
    QPainter p(&icon);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(scale, scale);
    p.setPen(Qt::NoPen);
    p.setBrush(kPanel);
    p.drawRoundedRect(logo.tile, logo.tileRadius, logo.tileRadius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kAccent, stroke(logo.ringWidth)));
    p.drawEllipse(logo.ring);
    p.setPen(QPen(kText, stroke(logo.capWidth)));
    p.drawRoundedRect(logo.cap, logo.capRadius, logo.capRadius);
    p.end();
    return icon;
}

QString LogoSvg()
{
    const Logo logo;
    const auto n = [](qreal v) { return QString::number(v); };
    // Each arg call fills the lowest-numbered placeholders left: the first six values fill %1–%6,
    // the next five %7–%11, the last seven %12–%18. The circle uses the ring's centre (32, 32) and
    // radius 20, colours come as #rrggbb.
    return QString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" viewBox=\"0 0 64 64\">\n"
                   "  <rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" rx=\"%5\" fill=\"%6\"/>\n"
                   "  <circle cx=\"%7\" cy=\"%8\" r=\"%9\" fill=\"none\" stroke=\"%10\" stroke-width=\"%11\"/>\n"
                   "  <rect x=\"%12\" y=\"%13\" width=\"%14\" height=\"%15\" rx=\"%16\" fill=\"none\" "
                   "stroke=\"%17\" stroke-width=\"%18\"/>\n"
                   "</svg>\n")
        .arg(n(logo.tile.x()), n(logo.tile.y()), n(logo.tile.width()), n(logo.tile.height()), n(logo.tileRadius),
             kPanel.name())
        .arg(n(logo.ring.center().x()), n(logo.ring.center().y()), n(logo.ring.width() / 2), kAccent.name(),
             n(logo.ringWidth))
        .arg(n(logo.cap.x()), n(logo.cap.y()), n(logo.cap.width()), n(logo.cap.height()), n(logo.capRadius),
             kText.name(), n(logo.capWidth));
}

bool WriteFile(const QString& path, const QByteArray& bytes)
{
    // Parent folders are created and any existing file is truncated before writing.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// The window and tray icon.
void RenderProgramIcon()
{
    // One 64-pixel logo is saved as PNG under both names; a failure here clears g_ok without a
    // message.
    const QImage icon = RenderLogo(64);
    // ".ico" for the window and tray; the image reader recognises the PNG data
    // whatever the name says.
    for (const char* name : {"DeviceDriver.ico", "orva87.png"}) {
        if (!icon.save(g_folder + "/" + name, "PNG"))
            g_ok = false;
    }
}

// The application icon of the desktop entry, as an icon theme folder holds
// it: <size>x<size>/apps/orva87.png for the sizes menus, docks and software
// centres ask for, and scalable/apps/orva87.svg.
void RenderThemeIcons(const QString& theme)
{
    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        // %2 appears twice and one value fills both, so 48 gives "<theme>/48x48/apps/...". Each
        // size is painted anew so RenderLogo's stroke floor applies per size.
        const QString path = QString("%1/%2x%2/apps/orva87.png").arg(theme).arg(size);
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!RenderLogo(size).save(path, "PNG")) {
            std::fprintf(stderr, "make_skin: cannot write %s\n", qPrintable(path));
            g_ok = false;
        }
    }
    const QString svg = theme + "/scalable/apps/orva87.svg";
    if (!WriteFile(svg, LogoSvg().toUtf8())) {
        std::fprintf(stderr, "make_skin: cannot write %s\n", qPrintable(svg));
        g_ok = false;
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Wrong argument counts exit with 2 before anything is written.
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: make_skin <skin folder> [<icon theme folder>]\n");
        return 2;
    }
    // The platform plugin is chosen when the application object is built, so this must come first;
    // offscreen rendering needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    g_folder = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(g_folder);
    RenderButtons();
    RenderIcons();
    RenderBackgrounds();
    RenderProgramIcon();
    RenderLoadingAnimation();
    // Theme icons are written only when a second folder is given; they go outside g_folder.
    if (argc == 3)
        RenderThemeIcons(QString::fromLocal8Bit(argv[2]));
    // 0 only if every write succeeded.
    return g_ok ? 0 : 1;
}
