/*
 * Paints glows on an ancestor of the widget they belong to, so that they can reach beyond its
 * rectangle. Each GlowSpill watches its widget, looks for the host on construction, on reparenting
 * and on show, and joins the HostedGlows list kept in a property of that host. A surface draws its
 * list by calling paintHosted from its own painting; for other hosts an event filter draws it
 * ahead of the host's paintEvent. Moves, resizes and hiding only invalidate areas of the host, and
 * the drawing follows with its next paint.
 */
#include "widgets/GlowSpill.h"

#include <QEvent>
#include <QMoveEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>

namespace {

constexpr const char* surfaceProperty = "hudGlowSurface";
constexpr const char* hostedProperty = "hudHostedGlows";

bool isSurface(const QWidget* w)
{
    return w->property(surfaceProperty).toBool();
}

int& liveHostFilters()
{
    static int count = 0;
    return count;
}

} // namespace

namespace glowspill {

// The glows one host paints, in the order they came to it. A host that is no glow surface paints them before
// its own body through the one event filter this object puts on it.
class HostedGlows final : public QObject
{
public:
    static HostedGlows* of(QWidget* host)
    {
        if (HostedGlows* known = find(host))
            return known;
        return new HostedGlows(host);
    }
    // Only this class sets the property, and it lives as long as its host.
    static HostedGlows* find(const QWidget* host)
    {
        return static_cast<HostedGlows*>(host->property(hostedProperty).value<QObject*>());
    }

    ~HostedGlows() override
    {
        if (m_filtering)
            --liveHostFilters();
    }

    void add(GlowSpill* spill) { m_spills.append(spill); }
    void remove(GlowSpill* spill) { m_spills.removeOne(spill); }
    bool isEmpty() const { return m_spills.isEmpty(); }

    // Only the glows that reach into `area` (the host's part being painted): a long page's host holds the glows
    // of every section, and a glow's first drawing blurs its shape.
    void paintAll(QPainter& p, const QRect& area) const
    {
        for (const GlowSpill* s : m_spills)
            if (s->m_widget->isVisible() && s->glowRectIn(m_host, s->m_widget->geometry()).intersects(area))
                s->paintOn(p, m_host);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_host && event->type() == QEvent::Paint && !m_spills.isEmpty()) {
            // This painter must be gone before the host opens its own in paintEvent, so it lives
            // in this block only.
            QPainter p(m_host);
            paintAll(p, static_cast<const QPaintEvent*>(event)->rect());
        }
        return false;
    }

private:
    explicit HostedGlows(QWidget* host)
        : QObject(host)
        , m_host(host)
        , m_filtering(!isSurface(host))
    {
        host->setProperty(hostedProperty, QVariant::fromValue(static_cast<QObject*>(this)));
        if (m_filtering) {
            host->installEventFilter(this);
            ++liveHostFilters();
        }
    }

    QWidget* m_host;
    bool m_filtering;
    QList<GlowSpill*> m_spills;
};

} // namespace glowspill

using glowspill::HostedGlows;

GlowSpill::GlowSpill(QWidget* widget, PaintFn paint, std::function<QMargins()> extent)
    : QObject(widget)
    , m_widget(widget)
    , m_paint(std::move(paint))
    , m_extent(std::move(extent))
{
    widget->installEventFilter(this);
    rehost();
}

GlowSpill::~GlowSpill()
{
    // The list holds plain pointers, so a glow takes itself out; if the host went first, m_hosted
    // is already null.
    if (m_hosted)
        m_hosted->remove(this);
}

// Has to come before the first glow lands on the widget: the choice between filter and paintHosted
// is made once, when the list is created, and a surface marked later would draw its glows twice.
void GlowSpill::markSurface(QWidget* surface)
{
    surface->setProperty(surfaceProperty, true);
}

int GlowSpill::hostFilterCount()
{
    return liveHostFilters();
}

void GlowSpill::rehost()
{
    QWidget* found = nullptr;
    // A label in a plain A inside a styled B gets B as its host: the walk goes on past A, and B
    // ends it.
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
    // An equal address is not enough: when the old host was destroyed, its list went with it and
    // m_hosted is null, so the glow has to join a new one.
    if (found == m_host && (m_hosted || !found))
        return;
    if (m_hosted)
        m_hosted->remove(this);
    m_hosted = nullptr;
    m_host = found;
    if (m_host) {
        m_hosted = HostedGlows::of(m_host);
        m_hosted->add(this);
    }
}

// Takes the geometry as an argument so that former places can be asked for too. A 40 by 16 widget
// at (5, 5) in a parent at (10, 20) of the host, with margins of 13, gives 66 by 42 at (2, 12).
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

void GlowSpill::paintHosted(QWidget* surface, QPainter& p, const QRect& area)
{
    if (const HostedGlows* hosted = HostedGlows::find(surface))
        hosted->paintAll(p, area);
}

bool GlowSpill::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_widget)
        return false;
    switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
        rehost();
        refresh();
        break;
    case QEvent::Hide:
        // The widget no longer counts as visible here, so refresh() would do nothing.
        if (m_host)
            m_host->update(glowRectIn(m_host, m_widget->geometry()));
        break;
    case QEvent::Move: {
        if (m_host && m_widget->isVisible()) {
            const auto* e = static_cast<QMoveEvent*>(event);
            // The widget already has its new position, so the area it left has to be worked out
            // from the old one.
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
    return false;
}
