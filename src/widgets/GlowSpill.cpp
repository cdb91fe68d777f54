#include "widgets/GlowSpill.h"

#include <QEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

namespace {

constexpr const char* surfaceProperty = "hudGlowSurface";

bool isSurface(const QWidget* w)
{
    return w->property(surfaceProperty).toBool();
}

} // namespace

GlowSpill::GlowSpill(QWidget* widget, PaintFn paint, std::function<QMargins()> extent)
    : QObject(widget)
    , m_widget(widget)
    , m_paint(std::move(paint))
    , m_extent(std::move(extent))
{
    widget->installEventFilter(this);
    rehost();
}

void GlowSpill::markSurface(QWidget* surface)
{
    surface->setProperty(surfaceProperty, true);
}

void GlowSpill::rehost()
{
    QWidget* found = nullptr;
    for (QWidget* c = m_widget->parentWidget(); c; c = c->parentWidget()) {
        found = c;
        if (isSurface(c) || c->isWindow())
            break;
        QWidget* up = c->parentWidget();
        // Scrolled content is as far as a glow may go; so is anything that may paint a background of its own.
        if (!up || up->objectName() == QLatin1String("qt_scrollarea_viewport"))
            break;
        const bool plain = c->metaObject() == &QWidget::staticMetaObject && !c->autoFillBackground() &&
                           !c->testAttribute(Qt::WA_StyledBackground);
        if (!plain)
            break;
    }
    if (found == m_host)
        return;
    if (m_host)
        m_host->removeEventFilter(this);
    m_host = found;
    if (m_host && !isSurface(m_host))
        m_host->installEventFilter(this);
}

QRect GlowSpill::glowRectIn(QWidget* host, const QRect& geometryInParent) const
{
    QWidget* parent = m_widget->parentWidget();
    if (!parent || !host)
        return {};
    const QPoint topLeft =
        parent == host ? geometryInParent.topLeft() : parent->mapTo(host, geometryInParent.topLeft());
    return QRect(topLeft, geometryInParent.size()).marginsAdded(m_extent());
}

void GlowSpill::refresh()
{
    if (m_host && m_widget->isVisible())
        m_host->update(glowRectIn(m_host, m_widget->geometry()));
}

void GlowSpill::paintOn(QPainter& p, QWidget* host) const
{
    const QRect r(m_widget->mapTo(host, QPoint(0, 0)), m_widget->size());
    if (r.isEmpty())
        return;
    p.save();
    m_paint(p, QRectF(r));
    p.restore();
}

void GlowSpill::paintHosted(QWidget* surface, QPainter& p)
{
    const auto spills = surface->findChildren<GlowSpill*>();
    for (const GlowSpill* s : spills) {
        if (s->m_host == surface && s->m_widget->isVisible())
            s->paintOn(p, surface);
    }
}

bool GlowSpill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_widget) {
        switch (event->type()) {
        case QEvent::ParentChange:
        case QEvent::Show:
            rehost();
            refresh();
            break;
        case QEvent::Hide:
            if (m_host)
                m_host->update(glowRectIn(m_host, m_widget->geometry()));
            break;
        case QEvent::Move: {
            if (m_host && m_widget->isVisible()) {
                const auto* e = static_cast<QMoveEvent*>(event);
                m_host->update(glowRectIn(m_host, QRect(e->oldPos(), m_widget->size())));
                refresh();
            }
            break;
        }
        case QEvent::Resize: {
            if (m_host && m_widget->isVisible()) {
                const auto* e = static_cast<QResizeEvent*>(event);
                m_host->update(glowRectIn(m_host, QRect(m_widget->pos(), e->oldSize())));
                refresh();
            }
            break;
        }
        default:
            break;
        }
    } else if (watched == m_host && event->type() == QEvent::Paint && m_widget->isVisible()) {
        QPainter p(m_host);
        paintOn(p, m_host);
    }
    return false;
}
