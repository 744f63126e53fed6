// Runs every test inside one application object, destroyed in order at the end.
// The windows need a QApplication (without a screen they draw off-screen); tests
// below the windows get a QCoreApplication (BW_TEST_CORE_APP) for timers and ports.
#ifdef BW_TEST_CORE_APP
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#else
#include <QApplication>
using TestApplication = QApplication;
#endif

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
#ifndef BW_TEST_CORE_APP
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
#endif
    TestApplication app(argc, argv);
#ifndef BW_TEST_CORE_APP
    QApplication::setQuitOnLastWindowClosed(false);
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
