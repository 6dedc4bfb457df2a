// The tests of the picture readers: Qt Gui alone, on the offscreen platform (fonts need an application).
#include <gtest/gtest.h>

#include <QGuiApplication>

int main(int argc, char** argv) {
    // Discovery and direct runs get the same screen as ctest gives.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen:configfile=") + KAMIBA_OFFSCREEN_CONFIG);
    testing::InitGoogleTest(&argc, argv);
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
