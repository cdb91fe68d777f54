/*
 * Turns named SVG resources into tinted pixmaps and icons. An icon holds a normal and a disabled
 * pixmap, each rendered from the SVG bytes on first use and then served from a static cache.
 * Nothing evicts entries and no lock guards the caches, so calls belong on the GUI thread.
 */
#include "widgets/Icons.h"

#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

QByteArray iconSource(const QString& name)
{
    static QHash<QString, QByteArray> cache;
    auto it = cache.constFind(name);
    if (it != cache.constEnd())
        return *it;
    QFile f(QStringLiteral(":/assets/icons/") + name + QStringLiteral(".svg"));
    QByteArray svg = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    // A name that cannot be opened is stored as an empty array, so later calls do not try the file
    // again.
    cache.insert(name, svg);
    return svg;
}

QPixmap iconPixmap(const QString& name, const QColor& color, int size, qreal dpr)
{
    static QHash<QString, QPixmap> cache;
    const QString key = name + QLatin1Char('|') + color.name(QColor::HexArgb) + QLatin1Char('|') +
                        QString::number(size) + QLatin1Char('|') + QString::number(dpr);
    auto it = cache.constFind(key);
    if (it != cache.constEnd())
        return *it;

    // Size 20 at a ratio of 1.5 gives 30 device pixels; a size of 0 still gives 1.
    const int px = qMax(1, qRound(size * dpr));
    QPixmap pm(px, px);
    pm.fill(Qt::transparent);
    QSvgRenderer renderer(iconSource(name));
    if (renderer.isValid()) {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        renderer.render(&p);
        // Paint the colour through the icon's shape: the SVGs are single-colour shapes.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(pm.rect(), color);
    }
    pm.setDevicePixelRatio(dpr);
    cache.insert(key, pm);
    return pm;
}

QIcon icon(const QString& name, const QColor& color, int size)
{
    QIcon out;
    const qreal dpr = qGuiApp ? qGuiApp->devicePixelRatio() : 1.0;
    out.addPixmap(iconPixmap(name, color, size, dpr), QIcon::Normal);
    QColor disabled = color;
    // Replaces the colour's own alpha rather than scaling it.
    disabled.setAlphaF(0.38f);
    out.addPixmap(iconPixmap(name, disabled, size, dpr), QIcon::Disabled);
    return out;
}
