#pragma once

#include "app/Theme.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QStaticText>
#include <QWidget>
#include <functional>
#include <optional>

class QPainter;

// One shadow of a box: blur is the blur radius (sigma = 0.57735 * blur + 0.5), spread grows or shrinks the box.
struct BoxShadow
{
    QColor color;
    qreal blur = 0;
    qreal spread = 0;
    QPointF offset;

    bool operator==(const BoxShadow&) const = default;
};

// How a box is drawn: a fill (plain, or a linear gradient between two points given as fractions of the box),
// rounded corners, an optional border, and shadows painted under it.
struct BoxDecoration
{
    QColor fill;
    QColor gradientFrom, gradientTo; // used when both are valid
    QPointF gradientStart{0, 0}, gradientEnd{1, 1};
    qreal radius = 0;
    QColor border;
    qreal borderWidth = 0;
    QList<BoxShadow> shadows;

    bool operator==(const BoxDecoration&) const = default;
};

// The glow of a colour at strength k: two shadows without offset.
QList<BoxShadow> neonGlow(const QColor& color, qreal k);

// The decoration of a glowing HUD panel; tint defaults to the theme's accent.
BoxDecoration hudPanel(const HudTheme& theme, qreal glow = 0.6, std::optional<QColor> tint = std::nullopt);
inline BoxDecoration hudPanel(qreal glow = 0.6, std::optional<QColor> tint = std::nullopt)
{
    return hudPanel(hudTheme(), glow, tint);
}

// The glowing style of large figures and titles.
struct GlowTextStyle
{
    HudTextStyle text;
    QColor shadowColor;
    qreal shadowBlur = 12;
};
GlowTextStyle glowText(const QColor& color);

// Painting. Shadows come from pre-blurred pixmaps cached by size, radius, blur, spread and colour, so a
// repaint only copies pixels.
qreal blurSigma(qreal blurRadius);
// How many blurred pixmaps were rendered so far (each cache miss renders one).
int blurRenderCount();
QRectF shadowBounds(const QRectF& box, const QList<BoxShadow>& shadows);
// hiddenCentre: the box's own body will cover its middle, so the shadow's middle is not painted.
void paintShadows(QPainter& p, const QRectF& box, qreal radius, const QList<BoxShadow>& shadows,
                  bool hiddenCentre = false);
void paintBoxBody(QPainter& p, const QRectF& box, const BoxDecoration& d);    // fill and border
void paintDecoration(QPainter& p, const QRectF& box, const BoxDecoration& d); // shadows, fill, border
// A blurred, tinted copy of a mask's alpha (for text and icon glows), cached under the caller's key; the mask
// (device pixels) is only made on a miss. The pixmap reaches pad logical pixels beyond the mask on each side.
struct Glow
{
    QPixmap pixmap;
    qreal pad = 0;
};
Glow blurredGlow(const QString& key, const std::function<QImage()>& makeMask, qreal blurRadius, const QColor& color,
                 qreal dpr);

// Lets a widget draw a glow beyond its own rectangle. The glow is painted on the widget's host, the nearest
// ancestor that is a glow surface (a HUD panel or background, which paint it after their own body) or else
// the outermost plain container above it, before the widget itself is drawn.
class GlowSpill final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowSpill)

public:
    // paint draws the glow for the widget's rectangle given in the painter's coordinates; extent is how far
    // the glow reaches outside that rectangle.
    using PaintFn = std::function<void(QPainter&, const QRectF& widgetRect)>;
    GlowSpill(QWidget* widget, PaintFn paint, std::function<QMargins()> extent);

    QWidget* host() const { return m_host; }
    // Repaints the glow's area on the host (after the glow changed).
    void refresh();

    // Called by glow surfaces at the end of their own painting.
    static void paintHosted(QWidget* surface, QPainter& p);
    static void markSurface(QWidget* surface);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rehost();
    QRect glowRectIn(QWidget* host, const QRect& geometryInParent) const;
    void paintOn(QPainter& p, QWidget* host) const;

    QWidget* m_widget;
    QWidget* m_host = nullptr;
    PaintFn m_paint;
    std::function<QMargins()> m_extent;
};

// A widget drawn as a decorated box; its shadows spill onto its host. The base of the HUD panels.
class DecoratedBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DecoratedBox)

public:
    explicit DecoratedBox(QWidget* parent = nullptr);
    void setDecoration(const BoxDecoration& d);
    const BoxDecoration& decoration() const { return m_decoration; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool bodyIsOpaque() const;

    BoxDecoration m_decoration;
    GlowSpill* m_spill;
    // The body at the current size: an antialiased gradient is costly to fill on every frame.
    QPixmap m_body;
    BoxDecoration m_bodyFor;
};

// A glowing HUD panel (hudPanel at a glow strength and tint) holding whatever layout is set on it.
class HudPanel : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HudPanel)

public:
    explicit HudPanel(qreal glow = 0.6, std::optional<QColor> tint = std::nullopt, QWidget* parent = nullptr);
    void setTint(std::optional<QColor> tint);
    void setGlow(qreal glow);

private:
    qreal m_glow;
    std::optional<QColor> m_tint;
};

// The page backdrop: a vertical wash, two soft glows of the accents and a fine grid, behind its child.
class HudBackground final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HudBackground)

public:
    explicit HudBackground(QWidget* child = nullptr, QWidget* parent = nullptr);
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    // How many times the backdrop was rendered (it is cached by size and theme).
    int renderCount() const { return m_renders; }

    struct Geometry
    {
        QPointF accentCenter;
        qreal accentRadius = 0;
        QPointF secondaryCenter;
        qreal secondaryRadius = 0;
        QList<int> gridX, gridY;
    };
    static Geometry geometry(const QSize& size);
    // Paints the backdrop of the theme over a rectangle at the origin.
    static void paintBackdrop(QPainter& p, const QSize& size, const HudTheme& theme);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* m_child = nullptr;
    QPixmap m_cache;
    QRgb m_cacheKey[4] = {};
    int m_renders = 0;
};

// A text drawn in a glowing style (glowText): the glow spills onto the host. One line, elided when narrow.
class GlowLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowLabel)

public:
    explicit GlowLabel(const QString& text = {}, const GlowTextStyle& style = glowText(QColor::fromRgba(hud::Accent)),
                       QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setGlowStyle(const GlowTextStyle& style);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString shownText() const;
    void paintGlow(QPainter& p, const QRectF& rect) const;

    QString m_text;
    mutable QStaticText m_static;
    mutable QString m_staticFor;
    GlowTextStyle m_style;
    QFont m_font;
    GlowSpill* m_spill;
};

// An icon with a soft glow of its own shape, centred in a square that leaves room for the glow.
class GlowIcon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowIcon)

public:
    GlowIcon(const QString& icon, const QColor& color, int size, const QColor& glowColor, qreal blur,
             QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QColor m_color, m_glowColor;
    int m_size;
    qreal m_blur;
};
