/*
 * Puts the main window's tray icon and its two-entry menu on Qt, running every step through UiCall
 * so that it happens on the UI thread. The constructor builds the menu; each action carries its
 * command as data and posts that command to the owner window when triggered. The icon itself
 * exists only between AddTrayIcon and RemoveTrayIcon or the destructor. Clicks on the icon become
 * the same mouse messages OnTrayMessage takes from the window, and the menu's texts are reloaded
 * from the catalogue whenever it is about to show.
 */
#include "app/TrayIcon.h"

#include "pagekit/TextCatalogue.h"
#include "platform/ProductNames.h"
#include "ui/MWindow.h"
#include "ui/QtText.h"
#include "ui/Theme.h"
#include "ui/UiCall.h"

#include <QCursor>
#include <QFile>
#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

namespace {

// Catalogue ids of the two menu entries' texts.
constexpr int kCloseOptionsText = 10;
constexpr int kExitText = 11;

// A keycap-like mark for a skin without the icon file.
QIcon DrawnIcon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(theme::kAccent);
    painter.drawRoundedRect(QRectF(2, 4, 28, 24), 5, 5);
    painter.setBrush(QColor(0x20, 0x22, 0x28));
    painter.drawRoundedRect(QRectF(7, 9, 18, 14), 3, 3);
    return QIcon(pixmap);
}

} // namespace

TrayIcon::TrayIcon(MWindow& owner, const TextCatalogue& texts, std::function<bool()> trayAvailable)
    : owner_(owner), texts_(texts), trayAvailable_(std::move(trayAvailable))
{
    // An empty callback falls back to asking Qt whether a system tray is available.
    if (!trayAvailable_)
        trayAvailable_ = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    UiCall([&] {
        menu_ = std::make_unique<QMenu>();
        for (const WParam command : {kTrayCommandCloseOptions, kTrayCommandExit}) {
            QAction* action = menu_->addAction(QString());
            action->setData(static_cast<qulonglong>(command));
            // The command is captured by value, so each action posts its own command to the owner
            // as kWmCommand, with the command in wParam.
            QObject::connect(action, &QAction::triggered, [this, command] {
                owner_.PostMessage(kWmCommand, command, 0);
            });
        }
        // Texts come last, because RefreshTexts tells the actions apart by the data set on them
        // above.
        RefreshTexts();
    });
}

TrayIcon::~TrayIcon()
{
    UiCall([&] {
        // The icon is removed before the menu it uses as its context menu is destroyed.
        RemoveTrayIcon();
        menu_.reset();
    });
}

void TrayIcon::AddTrayIcon(const Text& iconFile)
{
    UiCall([&] {
        const QString path = ToQString(iconFile);
        // A missing file, or an image that yields no 32-pixel pixmap, falls back to the drawn
        // mark.
        QIcon image = QFile::exists(path) ? QIcon(path) : QIcon();
        if (image.pixmap(32).isNull())
            image = DrawnIcon();
        // A second call replaces the earlier icon object, and with it that object's connection.
        icon_ = std::make_unique<QSystemTrayIcon>(image);
        icon_->setToolTip(ToQString(GetTip()));
        icon_->setContextMenu(menu_.get());
        QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
            switch (reason) {
            case QSystemTrayIcon::Trigger:
                OnTrayMessage(kTrayLeftDown);
                break;
            case QSystemTrayIcon::DoubleClick:
                OnTrayMessage(kTrayLeftDoubleClick);
                break;
            case QSystemTrayIcon::Context:
                // The desktop opens the context menu itself.
                RefreshTexts();
                break;
            default:
                break;
            }
        });
        icon_->show();
        // present_ is set even where the desktop shows no tray; CanRestoreWindow asks the desktop
        // separately.
        present_ = true;
    });
}

void TrayIcon::RemoveTrayIcon()
{
    UiCall([&] {
        // An icon that is already absent needs no work, so a second removal does nothing.
        if (!present_)
            return;
        present_ = false;
        if (icon_) {
            icon_->hide();
            icon_.reset();
        }
    });
}

bool TrayIcon::CanRestoreWindow() const
{
    return present_ && trayAvailable_();
}

LResult TrayIcon::OnTrayMessage(LParam mouseMessage)
{
    UiCall([&] {
        switch (mouseMessage) {
        case kTrayLeftDown:
        case kTrayLeftDoubleClick:
            // A click and a double click both restore the window and raise it.
            owner_.ShowWindow(kSwShowNormal);
            owner_.BringToFront();
            break;
        case kTrayRightUp:
            // The menu takes the focus itself; a window hidden to the tray stays hidden.
            RefreshTexts();
            // The menu opens at the current cursor position with freshly loaded texts.
            menu_->popup(QCursor::pos());
            break;
        default:
            break;
        }
    });
    return 0;
}

void TrayIcon::RefreshTexts()
{
    UiCall([&] {
        for (QAction* action : menu_->actions()) {
            // The exit command gets the exit text, and any other command gets the close-options
            // text.
            const int text = action->data().toULongLong() == kTrayCommandExit ? kExitText : kCloseOptionsText;
            action->setText(ToQString(texts_.LoadText(text)));
        }
    });
}

void TrayIcon::ChooseCommand(WParam command)
{
    UiCall([&] {
        for (QAction* action : menu_->actions()) {
            if (action->data().toULongLong() == command) {
                // The menu is hidden first, as a real click would close it; triggering the action
                // then posts the command through its connection.
                menu_->hide();
                action->trigger();
                return;
            }
        }
    });
}

Text TrayIcon::GetTip() const
{
    // With the detail Profile 1, the tip is the product name, a spaced en dash and Profile 1.
    return detail_.empty() ? Text(kProductName) : Text(kProductName) + u" \u2013 " + detail_;
}

void TrayIcon::SetDetail(const Text& detail)
{
    // The tooltip is renewed only while the icon exists; otherwise AddTrayIcon picks up the detail
    // later through GetTip.
    UiCall([&] {
        detail_ = detail;
        if (icon_)
            icon_->setToolTip(ToQString(GetTip()));
    });
}
