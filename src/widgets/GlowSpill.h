#pragma once

#include <QMargins>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QRectF>
#include <functional>

class QPainter;
class QWidget;

namespace glowspill {
class HostedGlows;
}

// Lets a widget draw a glow beyond its own rectangle. The glow is painted on the widget's host, the nearest
// ancestor that is a glow surface (a HUD panel or background, which paint it after their own body) or else
// the outermost plain container above it, before the widget itself is drawn. A host keeps one list of the
// glows it paints, and a plain one gets a single event filter for all of them, however many cards lie on it.
class GlowSpill final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowSpill)

public:
    // paint draws the glow for the widget's rectangle given in the painter's coordinates; extent is how far
    // the glow reaches outside that rectangle.
    using PaintFn = std::function<void(QPainter&, const QRectF& widgetRect)>;
    GlowSpill(QWidget* widget, PaintFn paint, std::function<QMargins()> extent);
    ~GlowSpill() override;

    QWidget* host() const { return m_host; }
    // Repaints the glow's area on the host (after the glow changed).
    void refresh();

    // Called by glow surfaces at the end of their own painting, with the part of the surface being painted.
    static void paintHosted(QWidget* surface, QPainter& p, const QRect& area);
    static void markSurface(QWidget* surface);
    // How many event filters the glows of this program have put on their hosts.
    static int hostFilterCount();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class glowspill::HostedGlows;
    void rehost();
    QRect glowRectIn(QWidget* host, const QRect& geometryInParent) const;
    void paintOn(QPainter& p, QWidget* host) const;

    QWidget* m_widget;
    QWidget* m_host = nullptr;
    QPointer<glowspill::HostedGlows> m_hosted; // the host's list, which holds this glow
    PaintFn m_paint;
    std::function<QMargins()> m_extent;
};
