#include "support/ChildMain.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    // The tests never write into the user's cache (the theme's images, documents): the run has its own.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    // The tests name the checkout and their data relative to their own folder (so no build line holds this
    // clone's path), wherever they are started from.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    QApplication::setOrganizationName(QStringLiteral("VexoTest"));
    QApplication::setApplicationName(QStringLiteral("HealthTest"));
    if (const int code = runChildIfAsked(argc, argv); code >= 0)
        return code;
    return RUN_ALL_TESTS();
}
