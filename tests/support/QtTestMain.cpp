#include <QApplication>

#include <gtest/gtest.h>

// GoogleTest main for programs that need a QApplication. Without a display
// setting the tests run on the offscreen platform, also when CTest lists them.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
