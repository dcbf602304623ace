#include <QGuiApplication>
#include <QRasterWindow>

// A Wayland client with one window whose app id is the first argument, for
// tests that need toplevels of chosen applications on a real compositor.
int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc > 1)
        QGuiApplication::setDesktopFileName(QString::fromUtf8(argv[1]));
    QRasterWindow window;
    window.resize(200, 150);
    window.show();
    return app.exec();
}
