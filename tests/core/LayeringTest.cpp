// The folders of src/ depend one way. The core: utils <- api <- platform <- i18n <- link <- engine <- store; the
// UI above it: context <- widgets <- screens <- app. A file may include its own folder and the folders before it;
// nothing in the core includes the UI. The desktop side of the platform (platform/gui) and the sound module are
// UI that stands beside the kit: they use the core alone (the sound module also the desktop cue interface), and
// only the application, which builds them, includes them.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QSet>
#include <QStringList>
#include <gtest/gtest.h>

namespace {

// A file's folder as the rules name it: the first folder under src/, or platform/gui.
QString layerOf(const QString& relative)
{
    if (relative.startsWith(QLatin1String("platform/gui/")))
        return QStringLiteral("platform/gui");
    const qsizetype slash = relative.indexOf(QLatin1Char('/'));
    return slash < 0 ? QString() : relative.left(slash);
}

// Which folders each folder may include.
QMap<QString, QSet<QString>> allowedIncludes()
{
    const QStringList chain{QStringLiteral("utils"),   QStringLiteral("api"),     QStringLiteral("platform"),
                            QStringLiteral("i18n"),    QStringLiteral("link"),    QStringLiteral("engine"),
                            QStringLiteral("store"),   QStringLiteral("context"), QStringLiteral("widgets"),
                            QStringLiteral("screens"), QStringLiteral("app")};
    QMap<QString, QSet<QString>> allowed;
    QSet<QString> below;
    for (const QString& layer : chain) {
        below.insert(layer);
        allowed.insert(layer, below);
    }
    const QSet<QString> core = allowed.value(QStringLiteral("store"));
    allowed.insert(QStringLiteral("platform/gui"), core + QSet<QString>{QStringLiteral("platform/gui")});
    allowed.insert(QStringLiteral("sound"), core + QSet<QString>{QStringLiteral("platform/gui")});
    // The application builds the desktop services and hands them down.
    allowed[QStringLiteral("app")].insert(QStringLiteral("platform/gui"));
    return allowed;
}

} // namespace

TEST(LayeringTest, IncludesPointDownTheLayers)
{
    const QMap<QString, QSet<QString>> allowed = allowedIncludes();
    const QString root = QDir::cleanPath(QStringLiteral(HEALTH_SOURCE_DIR "/src"));
    const QString src = root + QLatin1Char('/');
    const QRegularExpression include(QStringLiteral(R"re(^\s*#\s*include\s+"([a-z0-9_]+/[^"]*)")re"),
                                     QRegularExpression::MultilineOption);
    int files = 0;
    QSet<QString> layers;
    QDirIterator dir(root, {QStringLiteral("*.h"), QStringLiteral("*.cpp")}, QDir::Files, QDirIterator::Subdirectories);
    while (dir.hasNext()) {
        const QString path = dir.next();
        const QString relative = path.mid(src.size());
        const QString layer = layerOf(relative);
        if (layer.isEmpty())
            continue; // the entry point builds everything
        layers.insert(layer);
        // A folder the rules do not place must be placed before it is used.
        ASSERT_TRUE(allowed.contains(layer)) << relative.toStdString() << ": src/" << layer.toStdString()
                                             << " has no place in the layers";
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << path.toStdString();
        ++files;
        const QString text = QString::fromUtf8(file.readAll());
        for (auto m = include.globalMatch(text); m.hasNext();) {
            const QString included = m.next().captured(1);
            EXPECT_TRUE(allowed.value(layer).contains(layerOf(included)))
                << relative.toStdString() << " includes " << included.toStdString();
        }
    }
    EXPECT_GT(files, 300);
    // Every layer is looked at: a rule for a folder that is gone would pass for ever.
    for (auto it = allowed.cbegin(); it != allowed.cend(); ++it)
        EXPECT_TRUE(layers.contains(it.key())) << "no file in src/" << it.key().toStdString();
}
