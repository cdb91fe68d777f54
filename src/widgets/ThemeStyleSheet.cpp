#include "widgets/Theme.h"

#include "widgets/Icons.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QSaveFile>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// "#rrggbb" or "rgba(r, g, b, a)" for the style sheet.
QString css(const QColor& c)
{
    if (c.alpha() == 255)
        return c.name(QColor::HexRgb);
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(c.red())
        .arg(c.green())
        .arg(c.blue())
        .arg(QString::number(c.alphaF(), 'f', 3));
}

QString css(QRgb c, qreal opacity = 1.0)
{
    return css(withAlpha(QColor::fromRgba(c), opacity));
}

// Bumped whenever the drawing of the cached images below changes, so that files of an earlier drawing are
// never taken for the current one.
constexpr int kImageVersion = 1;

// The style sheet can only name image files. Tinted icons and switch images are kept across runs in the
// per-user cache; a file's name holds everything its pixels depend on, so a file found under its name is
// the right one, and a changed colour, icon or drawing gets a name of its own.
class ImageCache
{
public:
    // The folder of the cache; the temporary folder when the cache cannot be made.
    // Made once per cache location, not once per image.
    QString folder()
    {
        const QString cache = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (cache.isEmpty() || cache != m_madeFor) {
            m_madeFor = cache;
            m_made.clear();
            if (!cache.isEmpty() && QDir().mkpath(cache + QStringLiteral("/theme")))
                m_made = cache + QStringLiteral("/theme");
        }
        return m_made.isEmpty() ? fallback() : m_made;
    }

    // The path of the file for `base` (without ".png"), drawn with `draw(scale)` at scales 1 and 2 unless
    // both files are there already with their size.
    template <typename Draw> QString file(const QString& base, QSize size, Draw draw)
    {
        QString dir = folder();
        QString path = dir + QLatin1Char('/') + base + QStringLiteral(".png");
        if (m_ready.contains(path))
            return path;
        if (!ensure(dir, base, size, draw)) {
            // A cache that can be listed but not written: this run's files go to the temporary folder.
            dir = fallback();
            path = dir + QLatin1Char('/') + base + QStringLiteral(".png");
            if (m_ready.contains(path))
                return path;
            ensure(dir, base, size, draw);
        }
        m_ready.insert(path);
        return path;
    }

private:
    QString fallback()
    {
        if (!m_temporary)
            m_temporary = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/health-theme-XXXXXX"));
        return m_temporary->isValid() ? m_temporary->path() : QDir::tempPath();
    }

    template <typename Draw> static bool ensure(const QString& dir, const QString& base, QSize size, Draw draw)
    {
        bool ok = true;
        for (int scale : {1, 2}) {
            const QString path =
                dir + QLatin1Char('/') + base + (scale == 1 ? QStringLiteral(".png") : QStringLiteral("@2x.png"));
            if (!readable(path, size * scale))
                ok = write(draw(scale), path) && ok;
        }
        return ok;
    }

    // A cheap check that the file is a whole image of the expected size: its header is read, not its pixels
    // (an image reader would first look through every image plug-in, which cost more than the rest). The
    // images are stored uncompressed, four bytes a pixel, so a shorter file was cut off.
    static bool readable(const QString& path, QSize size)
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly) || f.size() < qint64(size.width()) * size.height() * 4)
            return false;
        const QByteArray head = f.read(24);
        static const char pngStart[] = "\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR";
        if (head.size() != 24 || !head.startsWith(QByteArrayView(pngStart, 16)))
            return false;
        return qFromBigEndian<quint32>(head.constData() + 16) == quint32(size.width()) &&
               qFromBigEndian<quint32>(head.constData() + 20) == quint32(size.height());
    }

    // Written under a temporary name and renamed, so that a crash never leaves half a file under the final
    // name. Stored without compression: deflating cost the start-up several milliseconds, when the images
    // were drawn on every start.
    static bool write(const QImage& img, const QString& path)
    {
        QSaveFile out(path);
        return out.open(QIODevice::WriteOnly) && img.save(&out, "PNG", 100) && out.commit();
    }

    QString m_madeFor;     // the cache location the folder below was made in
    QString m_made;        // its theme folder, or empty when it could not be made
    QSet<QString> m_ready; // files checked or written in this run
    std::unique_ptr<QTemporaryDir> m_temporary;
};

ImageCache& imageCache()
{
    static ImageCache cache;
    return cache;
}

QString hexArgb(const QColor& c)
{
    return c.name(QColor::HexArgb).mid(1);
}

// A short fingerprint of an icon's SVG text and of the renderer that draws it.
QString sourceHash(const QString& name)
{
    static QHash<QString, QString> hashes;
    auto it = hashes.constFind(name);
    if (it != hashes.constEnd())
        return *it;
    QCryptographicHash hash(QCryptographicHash::Sha1);
    hash.addData(iconSource(name));
    hash.addData(QByteArrayView(qVersion()));
    const QString out = QString::fromLatin1(hash.result().toHex().left(12));
    hashes.insert(name, out);
    return out;
}

QString iconFile(const QString& name, const QColor& color, int size, bool mirrored = false)
{
    const QString base = name + (mirrored ? QStringLiteral("-m-") : QStringLiteral("-")) + hexArgb(color) +
                         QLatin1Char('-') + QString::number(size) + QLatin1Char('-') + sourceHash(name) +
                         QStringLiteral("-v") + QString::number(kImageVersion);
    return imageCache().file(base, QSize(size, size), [&](int scale) {
        QImage img = iconPixmap(name, color, size, scale).toImage();
        return mirrored ? img.mirrored(true, false) : img;
    });
}

// The track and thumb of a switch, drawn once per colour pair like the icons.
QString switchFile(const QColor& track, const QColor& thumb, bool on)
{
    const QString base = QStringLiteral("switch-") + hexArgb(track) + QLatin1Char('-') + hexArgb(thumb) +
                         (on ? QStringLiteral("-on") : QStringLiteral("-off")) + QStringLiteral("-v") +
                         QString::number(kImageVersion);
    return imageCache().file(base, QSize(38, 22), [&](int scale) {
        QImage img(QSize(38, 22) * scale, QImage::Format_ARGB32_Premultiplied);
        img.setDevicePixelRatio(scale);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(track);
        p.drawRoundedRect(QRectF(1, 3, 36, 16), 8, 8);
        p.setBrush(thumb);
        p.drawEllipse(QPointF(on ? 28 : 10, 11), 8.5, 8.5);
        p.end();
        return img;
    });
}

QString url(const QString& path)
{
    return QStringLiteral("url(\"") + path + QStringLiteral("\")");
}
} // namespace

QString hudStyleSheet(const HudTheme& theme)
{
    const HudPalette& p = theme.palette;
    const HudRadii& r = theme.radii;
    const QColor accent = QColor::fromRgba(p.accent);
    const QColor muted = QColor::fromRgba(p.muted);
    const QString arrowDown = url(iconFile(QStringLiteral("expand_more"), muted, 18));
    const QString arrowUp = url(iconFile(QStringLiteral("expand_less"), muted, 18));
    const QString check = url(iconFile(QStringLiteral("check"), QColor::fromRgba(p.onAccent), 16));
    auto px = [](int v) -> QString { return QString::number(v) + QStringLiteral("px"); };

    QString s;
    auto add = [&s](const QString& rule) { s += rule + QLatin1Char('\n'); };

    const qreal disabledText = 0.5;
    // Buttons: a plain push button is filled; roles pick the other variants.
    add(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: %3; "
                       "padding: 9px 18px; font-weight: 700; min-height: 20px; }")
            .arg(css(p.accent), css(p.onAccent), px(r.button)));
    add(QStringLiteral("QPushButton:hover { background: %1; }").arg(css(accent.lighter(112))));
    add(QStringLiteral("QPushButton:pressed { background: %1; }").arg(css(accent.darker(115))));
    // A disabled label stays legible (3:1 and more on every button look), dimmer than an enabled one.
    add(QStringLiteral("QPushButton:disabled { background: %1; color: %2; }")
            .arg(css(p.onSurface, 0.12), css(p.onSurface, disabledText)));
    add(QStringLiteral("QPushButton:focus { outline: none; }"));
    add(QStringLiteral("QPushButton[hud=\"outlined\"] { background: transparent; color: %1; "
                       "border: 1px solid %2; padding: 8px 17px; }")
            .arg(css(p.accent), css(p.accent, 0.6)));
    add(QStringLiteral("QPushButton[hud=\"outlined\"]:hover { background: %1; }").arg(css(p.accent, 0.08)));
    add(QStringLiteral(
            "QPushButton[hud=\"outlined\"]:disabled { color: %1; border-color: %2; background: transparent; }")
            .arg(css(p.onSurface, disabledText), css(p.onSurface, 0.12)));
    add(QStringLiteral("QPushButton[hud=\"text\"] { background: transparent; color: %1; padding: 9px 12px; }")
            .arg(css(p.accent)));
    add(QStringLiteral("QPushButton[hud=\"text\"]:hover { background: %1; }").arg(css(p.accent, 0.08)));
    add(QStringLiteral("QPushButton[hud=\"text\"]:disabled { background: transparent; color: %1; }")
            .arg(css(p.onSurface, disabledText)));
    add(QStringLiteral("QPushButton[hud=\"danger\"] { background: %1; color: white; }").arg(css(hud::Alarm)));
    add(QStringLiteral("QPushButton[hud=\"fab\"] { background: %1; color: %2; border-radius: %3; padding: 16px; "
                       "min-width: 24px; min-height: 24px; }")
            .arg(css(p.accent), css(p.onAccent), px(r.fab)));
    add(QStringLiteral("QPushButton[hud=\"chip\"] { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: %4; padding: 9px 16px; font-weight: 600; min-height: 20px; }")
            .arg(css(p.chip), css(p.onSurface), css(p.outline), px(r.chip)));
    add(QStringLiteral("QPushButton[hud=\"chip\"]:hover { border-color: %1; background: %2; }")
            .arg(css(p.accent, 0.5), css(p.chip)));
    add(QStringLiteral("QPushButton[hud=\"chip\"]:checked { background: %1; color: %2; border-color: %3; }")
            .arg(css(p.accent, 0.18), css(p.accent), css(p.accent, 0.7)));
    add(QStringLiteral("QPushButton[hud=\"chip\"]:disabled { color: %1; background: %2; }")
            .arg(css(p.onSurface, disabledText), css(p.chip)));
    // Segmented buttons: a row of joined segments, the chosen one tinted.
    add(QStringLiteral("QPushButton[hud=\"segment\"] { background: transparent; color: %1; border: 1px solid %2; "
                       "border-radius: 0px; padding: 9px 16px; font-weight: 700; min-height: 20px; }")
            .arg(css(p.muted), css(p.accent, 0.5)));
    add(QStringLiteral("QPushButton[hud=\"segment\"]:hover { background: %1; }").arg(css(p.accent, 0.06)));
    add(QStringLiteral("QPushButton[hud=\"segment\"]:checked { background: %1; color: %2; }")
            .arg(css(p.accent, 0.18), css(p.accent)));
    add(QStringLiteral("QPushButton[hud=\"segment\"]:disabled { color: %1; }").arg(css(p.onSurface, disabledText)));
    add(QStringLiteral("QPushButton[hud=\"segment\"][place=\"only\"] { border-radius: %1; }").arg(px(r.chip)));
    add(QStringLiteral("QPushButton[hud=\"segment\"][place=\"first\"] { border-top-left-radius: %1; "
                       "border-bottom-left-radius: %1; }")
            .arg(px(r.chip)));
    add(QStringLiteral("QPushButton[hud=\"segment\"][place=\"middle\"] { border-left: none; }"));
    add(QStringLiteral("QPushButton[hud=\"segment\"][place=\"last\"] { border-left: none; "
                       "border-top-right-radius: %1; border-bottom-right-radius: %1; }")
            .arg(px(r.chip)));
    add(QStringLiteral("QToolButton { background: transparent; color: %1; border: none; border-radius: 18px; "
                       "padding: 6px; }")
            .arg(css(p.onSurface)));
    add(QStringLiteral("QToolButton:hover { background: %1; }").arg(css(p.onSurface, 0.08)));
    add(QStringLiteral("QToolButton:pressed { background: %1; }").arg(css(p.onSurface, 0.14)));
    add(QStringLiteral("QToolButton:checked { background: %1; color: %2; }").arg(css(p.accent, 0.18), css(p.accent)));
    add(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));

    // Text fields and their relatives: filled, outlined, accent border on focus.
    const QString field = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit, QSpinBox, QDoubleSpinBox, QDateEdit, "
                                         "QTimeEdit, QDateTimeEdit, QComboBox");
    add(field + QStringLiteral(" { background: %1; color: %2; border: 1px solid %3; border-radius: %4; "
                               "padding: 12px; selection-background-color: %5; selection-color: %6; }")
                    .arg(css(p.fieldFill), css(p.onSurface), css(p.outline), px(r.field), css(p.accent, 0.45),
                         css(p.onSurface)));
    add(QStringLiteral("QPlainTextEdit, QTextEdit { padding: 6px 8px; }"));
    add(QStringLiteral("QLineEdit:focus, QPlainTextEdit:focus, QTextEdit:focus, QSpinBox:focus, "
                       "QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, QDateTimeEdit:focus, "
                       "QComboBox:focus { border: 2px solid %1; padding: 11px; }")
            .arg(css(p.accent)));
    add(QStringLiteral("QPlainTextEdit:focus, QTextEdit:focus { padding: 5px 7px; }"));
    add(QStringLiteral("QLineEdit:disabled, QPlainTextEdit:disabled, QComboBox:disabled { color: %1; "
                       "border-color: %2; }")
            .arg(css(p.onSurface, 0.38), css(p.onSurface, 0.12)));
    add(QStringLiteral("QLineEdit[error=\"true\"], QPlainTextEdit[error=\"true\"] { border: 1px solid %1; }")
            .arg(css(hud::Alarm)));
    // The arrows keep their room when the focus border thickens the frame.
    add(QStringLiteral("QComboBox { padding-right: 34px; }"));
    add(QStringLiteral("QComboBox:focus { padding-right: 33px; }"));
    add(QStringLiteral("QComboBox::drop-down { subcontrol-origin: padding; subcontrol-position: center right; "
                       "width: 28px; border: none; }"));
    add(QStringLiteral("QComboBox::down-arrow { image: %1; width: 18px; height: 18px; }").arg(arrowDown));
    add(QStringLiteral("QComboBox QAbstractItemView { background: %1; color: %2; border: 1px solid %3; "
                       "selection-background-color: %4; selection-color: %5; outline: none; padding: 4px; }")
            .arg(css(p.surface), css(p.onSurface), css(p.outline), css(p.accent, 0.14), css(p.accent)));
    add(QStringLiteral("QSpinBox, QDoubleSpinBox, QDateEdit, QTimeEdit, QDateTimeEdit { padding-right: 28px; }"));
    add(QStringLiteral("QSpinBox:focus, QDoubleSpinBox:focus, QDateEdit:focus, QTimeEdit:focus, "
                       "QDateTimeEdit:focus { padding-right: 27px; }"));
    add(QStringLiteral("QAbstractSpinBox::up-button, QAbstractSpinBox::down-button { subcontrol-origin: border; "
                       "width: 24px; border: none; background: transparent; }"));
    add(QStringLiteral("QAbstractSpinBox::up-button { subcontrol-position: top right; }"));
    add(QStringLiteral("QAbstractSpinBox::down-button { subcontrol-position: bottom right; }"));
    add(QStringLiteral("QAbstractSpinBox::up-arrow { image: %1; width: 16px; height: 16px; }").arg(arrowUp));
    add(QStringLiteral("QAbstractSpinBox::down-arrow { image: %1; width: 16px; height: 16px; }").arg(arrowDown));

    // Check boxes and radio buttons.
    add(QStringLiteral("QCheckBox, QRadioButton { color: %1; spacing: 10px; background: transparent; }")
            .arg(css(p.onSurface)));
    add(QStringLiteral("QCheckBox::indicator, QRadioButton::indicator { width: 16px; height: 16px; "
                       "border: 2px solid %1; background: transparent; }")
            .arg(css(p.muted)));
    add(QStringLiteral("QCheckBox::indicator { border-radius: 4px; }"));
    add(QStringLiteral("QRadioButton::indicator { border-radius: 10px; }"));
    add(QStringLiteral("QCheckBox::indicator:hover, QRadioButton::indicator:hover { border-color: %1; }")
            .arg(css(p.accent)));
    add(QStringLiteral("QCheckBox::indicator:checked { background: %1; border-color: %1; image: %2; }")
            .arg(css(p.accent), check));
    add(QStringLiteral("QRadioButton::indicator:checked { border: 2px solid %1; background: qradialgradient("
                       "cx:0.5, cy:0.5, radius:0.5, fx:0.5, fy:0.5, stop:0 %1, stop:0.45 %1, stop:0.55 transparent, "
                       "stop:1 transparent); }")
            .arg(css(p.accent)));
    add(QStringLiteral("QCheckBox:disabled, QRadioButton:disabled { color: %1; }").arg(css(p.onSurface, 0.38)));
    // A check box in the switch role: a track with a thumb that moves to the right when on.
    const QColor outline = QColor::fromRgba(p.outline);
    add(QStringLiteral("QCheckBox[hud=\"switch\"]::indicator { width: 38px; height: 22px; border: none; "
                       "border-radius: 0px; background: transparent; image: %1; }")
            .arg(url(switchFile(outline, muted, false))));
    add(QStringLiteral("QCheckBox[hud=\"switch\"]::indicator:checked { image: %1; background: transparent; }")
            .arg(url(switchFile(withAlpha(accent, 0.35), accent, true))));
    add(QStringLiteral("QCheckBox[hud=\"switch\"]::indicator:hover { border: none; }"));

    // Sliders.
    add(QStringLiteral("QSlider { background: transparent; min-height: 24px; }"));
    add(QStringLiteral("QSlider::groove:horizontal { height: 4px; background: %1; border-radius: 2px; }")
            .arg(css(p.raised)));
    add(QStringLiteral("QSlider::sub-page:horizontal { background: %1; border-radius: 2px; }").arg(css(p.accent)));
    add(QStringLiteral("QSlider::handle:horizontal { background: %1; width: 18px; height: 18px; margin: -7px 0; "
                       "border-radius: 9px; border: 2px solid %2; }")
            .arg(css(p.accent), css(p.surface)));
    add(QStringLiteral("QSlider::handle:horizontal:hover { background: %1; }").arg(css(accent.lighter(115))));
    add(QStringLiteral("QSlider::groove:vertical { width: 4px; background: %1; border-radius: 2px; }")
            .arg(css(p.raised)));
    add(QStringLiteral("QSlider::add-page:vertical { background: %1; border-radius: 2px; }").arg(css(p.accent)));
    add(QStringLiteral("QSlider::handle:vertical { background: %1; width: 18px; height: 18px; margin: 0 -7px; "
                       "border-radius: 9px; border: 2px solid %2; }")
            .arg(css(p.accent), css(p.surface)));

    // Scroll bars: thin, no arrows.
    add(QStringLiteral("QScrollBar:vertical { background: transparent; width: 10px; margin: 2px; }"));
    add(QStringLiteral("QScrollBar:horizontal { background: transparent; height: 10px; margin: 2px; }"));
    add(QStringLiteral("QScrollBar::handle { background: %1; border-radius: 3px; }").arg(css(p.outline)));
    add(QStringLiteral("QScrollBar::handle:hover { background: %1; }").arg(css(p.muted, 0.7)));
    add(QStringLiteral("QScrollBar::handle:vertical { min-height: 28px; }"));
    add(QStringLiteral("QScrollBar::handle:horizontal { min-width: 28px; }"));
    add(QStringLiteral("QScrollBar::add-line, QScrollBar::sub-line { width: 0px; height: 0px; border: none; "
                       "background: none; }"));
    add(QStringLiteral("QScrollBar::add-page, QScrollBar::sub-page { background: none; }"));
    add(QStringLiteral("QScrollArea { background: transparent; border: none; }"));
    add(QStringLiteral("QScrollArea > QWidget#qt_scrollarea_viewport { background: transparent; }"));

    // Tabs: muted labels, the selected one in the accent with an underline.
    add(QStringLiteral("QTabWidget::pane { border: none; border-top: 1px solid %1; }").arg(css(p.outline)));
    add(QStringLiteral("QTabBar { background: transparent; }"));
    add(QStringLiteral("QTabBar::tab { background: transparent; color: %1; padding: 10px 16px; border: none; "
                       "border-bottom: 2px solid transparent; font-weight: 700; }")
            .arg(css(p.muted)));
    add(QStringLiteral("QTabBar::tab:selected { color: %1; border-bottom: 2px solid %1; }").arg(css(p.accent)));
    add(QStringLiteral("QTabBar::tab:hover:!selected { color: %1; }").arg(css(p.onSurface)));
    // A sub-tab bar too narrow for its tabs scrolls; its two arrow buttons stand at its end, on the page's colour
    // so the tabs that run on under them do not show through.
    add(QStringLiteral("QTabBar#subTabs::scroller { width: 64px; }"));
    add(QStringLiteral("QTabBar#subTabs QToolButton { background: %1; border: none; border-radius: 6px; }")
            .arg(css(p.scaffold)));
    add(QStringLiteral("QTabBar#subTabs QToolButton:hover { background: %1; }").arg(css(p.raised)));
    add(QStringLiteral("QTabBar#subTabs QToolButton::left-arrow { image: %1; }")
            .arg(url(iconFile(QStringLiteral("chevron_right"), accent, 20, true))));
    add(QStringLiteral("QTabBar#subTabs QToolButton::right-arrow { image: %1; }")
            .arg(url(iconFile(QStringLiteral("chevron_right"), accent, 20))));
    add(QStringLiteral("QTabBar#subTabs QToolButton::left-arrow:disabled { image: %1; }")
            .arg(url(iconFile(QStringLiteral("chevron_right"), withAlpha(muted, 0.4), 20, true))));
    add(QStringLiteral("QTabBar#subTabs QToolButton::right-arrow:disabled { image: %1; }")
            .arg(url(iconFile(QStringLiteral("chevron_right"), withAlpha(muted, 0.4), 20))));

    // The home shell: the app bar, the side rail and the bottom bar on the bar colour, an accent line under the
    // app bar, muted idle destinations and the chosen one in the accent.
    add(QStringLiteral("QWidget#appBar { background: %1; border: none; border-bottom: 1px solid %2; }")
            .arg(css(p.bar), css(p.accent, 0.35)));
    add(QStringLiteral("QLabel#appBarTitle { color: %1; }").arg(css(p.onSurface)));
    add(QStringLiteral("QWidget#navRail, QWidget#navBar { background: %1; }").arg(css(p.bar)));
    add(QStringLiteral("QWidget#divider { background: %1; }").arg(css(p.outline)));
    add(QStringLiteral("QToolButton#navItem { color: %1; border-radius: 16px; padding: 6px 4px; }").arg(css(p.muted)));
    add(QStringLiteral("QToolButton#navItem:hover { background: %1; }").arg(css(p.onSurface, 0.06)));
    add(QStringLiteral("QWidget#navRail QToolButton#navItem:checked { background: %1; color: %2; }")
            .arg(css(p.accent, 0.18), css(p.accent)));
    add(QStringLiteral("QWidget#navBar QToolButton#navItem:checked { background: %1; color: %2; }")
            .arg(css(p.accent, 0.20), css(p.accent)));

    // Menus, tooltips, dialogs.
    add(QStringLiteral("QMenu { background: %1; color: %2; border: 1px solid %3; border-radius: %4; padding: 6px; }")
            .arg(css(p.surface), css(p.onSurface), css(p.outline), px(r.menu)));
    add(QStringLiteral("QMenu::item { padding: 10px 22px 10px 14px; border-radius: 8px; min-height: 20px; }"));
    add(QStringLiteral("QMenu::item:selected { background: %1; color: %2; }").arg(css(p.accent, 0.10), css(p.accent)));
    add(QStringLiteral("QMenu::item:disabled { color: %1; }").arg(css(p.muted)));
    add(QStringLiteral("QMenu::separator { height: 1px; background: %1; margin: 6px 8px; }").arg(css(p.outline)));
    add(QStringLiteral("QMenu::icon { padding-left: 8px; }"));
    add(QStringLiteral("QToolTip { background: %1; color: %2; border: 1px solid %3; border-radius: 8px; "
                       "padding: 6px 8px; }")
            .arg(css(p.surface), css(p.onSurface), css(p.outline)));
    add(QStringLiteral("QDialog, QMessageBox, QFileDialog { background: %1; color: %2; }")
            .arg(css(p.surface), css(p.onSurface)));
    // A panel dialog paints its own rounded surface; the window behind its corners stays clear.
    add(QStringLiteral("QDialog[hud=\"panel\"] { background: transparent; border: none; }"));
    add(QStringLiteral("QLabel { background: transparent; }"));
    add(QStringLiteral("QFrame[frameShape=\"4\"], QFrame[frameShape=\"5\"] { color: %1; background: %1; border: none; "
                       "max-height: 1px; }")
            .arg(css(p.outline)));
    add(QStringLiteral("QFrame[frameShape=\"5\"] { max-height: 16777215px; max-width: 1px; }"));

    // Lists and tables.
    add(QStringLiteral("QListView, QTreeView, QTableView { background: %1; color: %2; border: 1px solid %3; "
                       "border-radius: 12px; outline: none; alternate-background-color: %4; }")
            .arg(css(p.surface), css(p.onSurface), css(p.outline), css(p.raised)));
    add(QStringLiteral("QListView::item, QTreeView::item { padding: 6px; border-radius: 6px; }"));
    add(QStringLiteral("QListView::item:selected, QTreeView::item:selected, QTableView::item:selected { "
                       "background: %1; color: %2; }")
            .arg(css(p.accent, 0.10), css(p.accent)));
    add(QStringLiteral("QHeaderView::section { background: %1; color: %2; border: none; padding: 6px; }")
            .arg(css(p.raised), css(p.muted)));
    add(QStringLiteral("QProgressBar { background: %1; border: none; border-radius: 4px; color: transparent; "
                       "max-height: 8px; }")
            .arg(css(p.raised)));
    add(QStringLiteral("QProgressBar::chunk { background: %1; border-radius: 4px; }").arg(css(p.accent)));

    // The calendar of the date picker.
    add(QStringLiteral("QCalendarWidget QWidget#qt_calendar_navigationbar { background: %1; border: none; "
                       "border-bottom: 1px solid %2; padding: 4px; }")
            .arg(css(p.surface), css(p.outline)));
    add(QStringLiteral("QCalendarWidget QToolButton { color: %1; font-weight: 700; padding: 6px 10px; "
                       "border-radius: 8px; }")
            .arg(css(p.onSurface)));
    add(QStringLiteral("QCalendarWidget QToolButton#qt_calendar_prevmonth { qproperty-icon: %1; }")
            .arg(url(iconFile(QStringLiteral("chevron_right"), accent, 20, true))));
    add(QStringLiteral("QCalendarWidget QToolButton#qt_calendar_nextmonth { qproperty-icon: %1; }")
            .arg(url(iconFile(QStringLiteral("chevron_right"), accent, 20))));
    add(QStringLiteral("QCalendarWidget QToolButton::menu-indicator { image: none; }"));
    add(QStringLiteral("QCalendarWidget QSpinBox { padding: 4px 26px 4px 8px; }"));
    add(QStringLiteral("QCalendarWidget QAbstractItemView { background: %1; color: %2; border: none; "
                       "selection-background-color: %3; selection-color: %4; outline: none; }")
            .arg(css(p.surface), css(p.onSurface), css(p.accent), css(p.onAccent)));
    add(QStringLiteral("QCalendarWidget QAbstractItemView:disabled { color: %1; }").arg(css(p.muted, 0.5)));
    return s;
}
