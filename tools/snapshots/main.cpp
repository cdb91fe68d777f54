#include "Scenes.h"
#include "i18n/I18n.h"
#include "widgets/BoxDecoration.h"
#include "widgets/HudDialog.h"
#include "widgets/PageHost.h"
#include "widgets/Theme.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QThread>
#include <cstdio>

namespace {

void settle()
{
    QElapsedTimer t;
    t.start();
    // Layouts, deferred deletes and the first paints need a few turns of the event loop.
    while (t.elapsed() < 150) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(5);
    }
    // What a first paint starts (the rest of a long page) needs turns after it, however late that paint came.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// A scene starts as a person would find it, mouse in hand: the focus ring a scene before it called up with a key
// (the focus scenes) is put away, as a click puts it away, so it shows nowhere else.
void putAwayTheKeyboard(QWidget& window)
{
    const QPointF corner(0, 0);
    QMouseEvent press(QEvent::MouseButtonPress, corner, window.mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, window.mapToGlobal(corner), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &release);
}

// The window with a dialog drawn centred over it, as the window system would show it.
QPixmap composite(PageHost& host, QWidget* dialog)
{
    QPixmap out = host.grab();
    if (!dialog)
        return out;
    const QPixmap d = dialog->grab();
    QPainter p(&out);
    // A dialog of the theme dims its window itself; the host's grab already holds that scrim.
    auto* themed = qobject_cast<HudDialog*>(dialog);
    if (!themed || !themed->scrim())
        p.fillRect(out.rect(), QColor(0, 0, 0, 90));
    const QRectF box(QPointF((host.width() - dialog->width()) / 2.0, (host.height() - dialog->height()) / 2.0),
                     QSizeF(dialog->size()));
    paintShadows(p, box, themed ? hudTheme().radii.dialog : 0, {BoxShadow{QColor(0, 0, 0, 150), 28, 0, QPointF(0, 6)}});
    p.drawPixmap(box.topLeft(), d);
    return out;
}

// The vertical scroll area on screen that hides the most of its content; null when everything shows.
QAbstractScrollArea* mostHidden(PageHost& host)
{
    QAbstractScrollArea* best = nullptr;
    int hidden = 0;
    // Tabs kept alive in stacks hold hidden scroll areas too; only what is on screen counts.
    for (auto* area : host.findChildren<QAbstractScrollArea*>()) {
        if (!area->isVisible() || area->verticalScrollBarPolicy() == Qt::ScrollBarAlwaysOff)
            continue;
        const int range = area->verticalScrollBar()->maximum() - area->verticalScrollBar()->minimum();
        if (range > hidden) {
            hidden = range;
            best = area;
        }
    }
    return best;
}

// Grows the window until the scrolling content on screen shows whole (a page list, a tab's page, the foods),
// so one picture shows everything. Growing can make room that lets a nested area show more, hence the rounds.
void growToContent(PageHost& host)
{
    constexpr int tallest = 30000;
    for (int round = 0; round < 8; ++round) {
        QAbstractScrollArea* area = mostHidden(host);
        if (!area || host.height() >= tallest)
            return;
        const QScrollBar* bar = area->verticalScrollBar();
        host.resize(host.width(), std::min(tallest, host.height() + bar->maximum() - bar->minimum()));
        settle();
    }
}

int usage()
{
    std::fprintf(stderr, "usage: snapshots [--out DIR] [--size WxH[,WxH...]] [--lang CODE[,CODE...]] [--full] "
                         "SCENE... | all | --list\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The theme's images go to a cache of this run, not the user's.
    const QTemporaryDir cache;
    qputenv("XDG_CACHE_HOME", cache.path().toLocal8Bit());
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Vexo"));
    QApplication::setApplicationName(QStringLiteral("HealthSnapshots"));
    applyHudTheme(app, buildHudTheme(Brightness::Dark));
    {
        QFile catalogue(QStringLiteral(":/assets/i18n.json"));
        if (catalogue.open(QIODevice::ReadOnly))
            loadCatalogue(QString::fromUtf8(catalogue.readAll()));
    }

    QString out = QStringLiteral("snapshots");
    QList<QSize> sizes{QSize(1280, 800)};
    QStringList langs{QStringLiteral("en")};
    QStringList names;
    bool full = false;
    const QStringList args = QCoreApplication::arguments().mid(1);
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == QLatin1String("--list")) {
            for (const Scene& s : scenes())
                std::printf("%-18s %s\n", qPrintable(s.name), qPrintable(s.about));
            return 0;
        }
        if (a == QLatin1String("--full")) {
            full = true;
        } else if ((a == QLatin1String("--out") || a == QLatin1String("--size") || a == QLatin1String("--lang")) &&
                   i + 1 < args.size()) {
            const QString v = args[++i];
            if (a == QLatin1String("--out")) {
                out = v;
            } else if (a == QLatin1String("--lang")) {
                langs = v.split(QLatin1Char(','), Qt::SkipEmptyParts);
            } else {
                sizes.clear();
                static const QRegularExpression re(QStringLiteral("^(\\d+)x(\\d+)$"));
                for (const QString& s : v.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
                    const auto m = re.match(s);
                    if (!m.hasMatch())
                        return usage();
                    sizes << QSize(m.captured(1).toInt(), m.captured(2).toInt());
                }
            }
        } else if (a.startsWith(QLatin1String("--"))) {
            return usage();
        } else {
            names << a;
        }
    }
    if (names.isEmpty())
        return usage();
    if (names.contains(QLatin1String("all"))) {
        names.clear();
        for (const Scene& s : scenes())
            names << s.name;
    }
    QDir().mkpath(out);

    int failures = 0;
    for (const QString& name : names) {
        const Scene* scene = nullptr;
        for (const Scene& s : scenes())
            if (s.name == name)
                scene = &s;
        if (!scene) {
            std::fprintf(stderr, "snapshots: no scene named %s (try --list)\n", qPrintable(name));
            ++failures;
            continue;
        }
        for (const QString& lang : langs) {
            AppLang::instance().set(isKnownLanguage(lang) ? lang : QStringLiteral("en"));
            for (const QSize& size : sizes) {
                PageHost host;
                host.resize(size);
                putAwayTheKeyboard(host);
                QWidget* dialog = scene->build(host);
                host.show();
                settle();
                if (full && !dialog)
                    growToContent(host);
                if (dialog) {
                    dialog->show();
                    settle();
                }
                const QString file =
                    QStringLiteral("%1/%2-%3-%4x%5.png").arg(out, name, lang).arg(size.width()).arg(size.height());
                if (!composite(host, dialog).save(file)) {
                    std::fprintf(stderr, "snapshots: could not write %s\n", qPrintable(file));
                    ++failures;
                } else {
                    std::printf("%s\n", qPrintable(file));
                }
                if (dialog)
                    delete dialog;
            }
        }
    }
    return failures == 0 ? 0 : 1;
}
