// The core's folders depend one way: utils <- i18n, api, link, platform <- engine <- store. A file may include
// its own folder and the folders before it; nothing in the core includes the UI.

#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

TEST(LayeringTest, CoreIncludesPointOneWay)
{
    const QSet<QString> base{QStringLiteral("utils")};
    const QSet<QString> peers = base + QSet<QString>{QStringLiteral("api"), QStringLiteral("platform"),
                                                     QStringLiteral("link"), QStringLiteral("i18n")};
    const QSet<QString> engine = peers + QSet<QString>{QStringLiteral("engine")};
    const QMap<QString, QSet<QString>> allowed{
        {QStringLiteral("utils"), base},
        {QStringLiteral("api"), peers},
        {QStringLiteral("platform"), peers},
        {QStringLiteral("link"), peers},
        {QStringLiteral("i18n"), peers},
        {QStringLiteral("engine"), engine},
        {QStringLiteral("store"), engine + QSet<QString>{QStringLiteral("store")}},
    };
    const QString src = QStringLiteral(HEALTH_SOURCE_DIR "/src/");
    const QRegularExpression include(QStringLiteral(R"(^\s*#\s*include\s+"([a-z0-9_]+)/)"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    for (auto it = allowed.cbegin(); it != allowed.cend(); ++it) {
        QDirIterator dir(src + it.key(), {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files,
                         QDirIterator::Subdirectories);
        while (dir.hasNext()) {
            const QString path = dir.next();
            if (path.contains(QLatin1String("/platform/gui/"))) // the desktop side of the platform is UI
                continue;
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
            ++files;
            const QString text = QString::fromUtf8(file.readAll());
            for (auto m = include.globalMatch(text); m.hasNext();) {
                const QString folder = m.next().captured(1);
                EXPECT_TRUE(it.value().contains(folder))
                    << path.mid(src.size()).toStdString() << " includes " << folder.toStdString() << "/";
            }
        }
    }
    EXPECT_GT(files, 50);
}
