#include "widgets/Common.h"

#include "i18n/Fmt.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

QWidget* columnOf(const QList<QWidget*>& items, int spacing)
{
    auto* box = new QWidget;
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    for (QWidget* w : items)
        layout->addWidget(w);
    return box;
}

QColor pctQColor(std::optional<double> percent)
{
    return argb(pctColor(percent));
}

// ---------------------------------------------------------------------------------------------------------

namespace {

// The small glowing bar that opens a section's heading.
DecoratedBox* accentBar(QWidget* parent)
{
    auto* bar = new DecoratedBox(parent);
    BoxDecoration d;
    d.gradientFrom = argb(hud::Accent);
    d.gradientTo = QColor::fromRgba(hudTheme().palette.secondary);
    d.gradientStart = {0, 0};
    d.gradientEnd = {0, 1};
    d.radius = 2;
    d.shadows = neonGlow(argb(hud::Accent), 0.5);
    bar->setDecoration(d);
    bar->setFixedSize(4, 18);
    return bar;
}

} // namespace

SectionCard::SectionCard(const QString& title, QWidget* child, QWidget* trailing, const QString& icon, QWidget* parent)
    : HudPanel(0.35, std::nullopt, parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 14, 16, 16);
    column->setSpacing(12);

    m_head = new QHBoxLayout;
    m_head->setContentsMargins(0, 0, 0, 0);
    m_head->setSpacing(0);
    m_head->addWidget(accentBar(this), 0, Qt::AlignVCenter);
    m_head->addSpacing(10);
    m_icon = new QLabel(this);
    m_icon->setFixedSize(18, 18);
    m_head->addWidget(m_icon, 0, Qt::AlignVCenter);
    m_head->addSpacing(8);
    HudTextStyle style = hudTheme().text.titleMedium;
    style.weight = 800;
    style.letterSpacing = 1.1;
    style.size = 14;
    m_title = new TextLabel({}, style, this);
    m_title->setMaxLines(2);
    m_head->addWidget(m_title, 1, Qt::AlignVCenter);
    m_trailingSlot = new QHBoxLayout;
    m_trailingSlot->setContentsMargins(8, 0, 0, 0);
    m_head->addLayout(m_trailingSlot);
    column->addLayout(m_head);

    m_body = new QVBoxLayout;
    m_body->setContentsMargins(0, 0, 0, 0);
    m_body->setSpacing(0);
    column->addLayout(m_body);

    setTitle(title);
    setIcon(icon);
    setChild(child);
    setTrailing(trailing);
}

void SectionCard::setTitle(const QString& title)
{
    m_title->setText(title.toUpper());
}

QString SectionCard::title() const
{
    return m_title->text();
}

void SectionCard::setIcon(const QString& icon)
{
    const bool has = !icon.isEmpty();
    m_icon->setVisible(has);
    // The gap after the icon goes with it.
    if (auto* gap = m_head->itemAt(3)->spacerItem())
        gap->changeSize(has ? 8 : 0, 0);
    if (has)
        m_icon->setPixmap(iconPixmap(icon, argb(hud::Accent), 18, devicePixelRatioF()));
    m_head->invalidate();
}

void SectionCard::setChild(QWidget* child)
{
    if (child == m_child)
        return;
    if (m_child)
        m_child->deleteLater();
    m_child = child;
    if (child)
        m_body->addWidget(child);
}

void SectionCard::setTrailing(QWidget* trailing)
{
    if (trailing == m_trailing)
        return;
    if (m_trailing)
        m_trailing->deleteLater();
    m_trailing = trailing;
    if (trailing)
        m_trailingSlot->addWidget(trailing, 0, Qt::AlignVCenter);
}

// ---------------------------------------------------------------------------------------------------------

StatCard::StatCard(const QString& label, const QString& value, const QString& sub, const QString& icon,
                   const QColor& color, QWidget* parent)
    : HudPanel(0.5, color, parent)
    , m_color(color)
    , m_iconName(icon)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(0);

    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(8);
    m_iconBox = new DecoratedBox(this);
    auto* boxLayout = new QHBoxLayout(m_iconBox);
    boxLayout->setContentsMargins(6, 6, 6, 6);
    m_icon = new QLabel(m_iconBox);
    m_icon->setFixedSize(16, 16);
    boxLayout->addWidget(m_icon);
    top->addWidget(m_iconBox, 0, Qt::AlignVCenter);
    HudTextStyle labelStyle = hudTheme().text.labelMedium;
    labelStyle.size = 11;
    labelStyle.letterSpacing = 1.1;
    m_label = new TextLabel({}, labelStyle, this);
    m_label->setMaxLines(1);
    top->addWidget(m_label, 1, Qt::AlignVCenter);
    column->addLayout(top);

    column->addSpacing(10);
    m_value = new GlowLabel(value, glowText(QColor::fromRgba(hudTheme().palette.onSurface)), this);
    column->addWidget(m_value);

    column->addSpacing(2);
    m_sub = new TextLabel({}, hudTheme().text.bodySmall, this);
    m_sub->setColor(QColor::fromRgba(hudTheme().palette.muted));
    m_sub->setMaxLines(2);
    column->addWidget(m_sub);
    column->addStretch(1);

    setLabel(label);
    setSub(sub);
    restyle();
}

void StatCard::setLabel(const QString& label)
{
    m_label->setText(label.toUpper());
}

void StatCard::setValue(const QString& value)
{
    m_value->setText(value);
}

QString StatCard::value() const
{
    return m_value->text();
}

void StatCard::setSub(const QString& sub)
{
    m_sub->setText(sub);
    m_sub->setVisible(!sub.isEmpty());
}

void StatCard::setColor(const QColor& color)
{
    m_color = color;
    restyle();
}

void StatCard::restyle()
{
    setTint(m_color);
    BoxDecoration d;
    d.fill = withAlpha(m_color, 0.14);
    d.radius = 8;
    d.border = withAlpha(m_color, 0.45);
    d.borderWidth = 1;
    d.shadows = neonGlow(m_color, 0.45);
    m_iconBox->setDecoration(d);
    m_iconBox->setVisible(!m_iconName.isEmpty());
    if (!m_iconName.isEmpty())
        m_icon->setPixmap(iconPixmap(m_iconName, m_color, 16, devicePixelRatioF()));
}

// ---------------------------------------------------------------------------------------------------------

EmptyState::EmptyState(const QString& icon, const QString& text, QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 28, 0, 28);
    column->setSpacing(10);
    const QColor accent = argb(hud::Accent);
    column->addWidget(new GlowIcon(icon, withAlpha(accent, 0.7), 40, withAlpha(accent, 0.6), 16, this), 0,
                      Qt::AlignHCenter);
    m_text = new TextLabel(text, hudTheme().text.bodyMedium, this);
    m_text->setColor(QColor::fromRgba(hudTheme().palette.muted));
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    column->addWidget(m_text);
}

void EmptyState::setText(const QString& text)
{
    m_text->setText(text);
}

// ---------------------------------------------------------------------------------------------------------

ProgressRow::ProgressRow(double value, const QColor& color, int height, QWidget* parent)
    : QWidget(parent)
    , m_value(value)
    , m_color(color)
{
    setFixedHeight(std::max(1, height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_spill = new GlowSpill(
        this,
        [this](QPainter& p, const QRectF& r) {
            const QRectF fill = filledRect().translated(r.topLeft());
            if (!fill.isEmpty())
                paintShadows(p, fill, std::min<qreal>(8, fill.height() / 2), neonGlow(m_color, 0.5));
        },
        [] { return QMargins(32, 32, 32, 32); });
}

double ProgressRow::share(double value)
{
    if (std::isnan(value))
        return 0;
    return std::clamp(value, 0.0, 1.0);
}

void ProgressRow::setValue(double value)
{
    m_value = value;
    update();
    m_spill->refresh();
}

void ProgressRow::setColor(const QColor& color)
{
    m_color = color;
    update();
    m_spill->refresh();
}

QRectF ProgressRow::filledRect() const
{
    return QRectF(0, 0, share(m_value) * width(), height());
}

QSize ProgressRow::sizeHint() const
{
    return QSize(160, height());
}

void ProgressRow::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    const qreal radius = std::min<qreal>(8, height() / 2.0);
    p.setBrush(QColor::fromRgba(hudTheme().palette.raised));
    p.drawRoundedRect(QRectF(rect()), radius, radius);
    const QRectF fill = filledRect();
    if (fill.width() <= 0)
        return;
    QLinearGradient g(fill.topLeft(), fill.topRight());
    g.setColorAt(0, withAlpha(m_color, 0.65));
    g.setColorAt(1, m_color);
    p.setBrush(g);
    const qreal r = std::min(radius, fill.width() / 2);
    p.drawRoundedRect(fill, r, r);
}

// ---------------------------------------------------------------------------------------------------------

ResponsiveGridLayout::ResponsiveGridLayout(qreal minTileWidth, int spacing, QWidget* parent)
    : QLayout(parent)
    , m_minTile(minTileWidth)
    , m_spacing(spacing)
{
    setContentsMargins(0, 0, 0, 0);
}

ResponsiveGridLayout::~ResponsiveGridLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

int ResponsiveGridLayout::columnsFor(qreal width, qreal minTileWidth)
{
    if (!(width > 0))
        return 1;
    if (!(minTileWidth > 0))
        return 4;
    const double n = std::floor(width / minTileWidth);
    return static_cast<int>(std::clamp(n, 1.0, 4.0));
}

void ResponsiveGridLayout::setMinTileWidth(qreal width)
{
    m_minTile = width;
    invalidate();
}

void ResponsiveGridLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
    invalidate();
}

int ResponsiveGridLayout::count() const
{
    return static_cast<int>(m_items.size());
}

QLayoutItem* ResponsiveGridLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* ResponsiveGridLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    QLayoutItem* item = m_items.takeAt(index);
    invalidate();
    return item;
}

QSize ResponsiveGridLayout::sizeHint() const
{
    int w = 0;
    for (QLayoutItem* item : m_items)
        w = std::max(w, item->sizeHint().width());
    const int cols = std::clamp(static_cast<int>(m_items.size()), 1, 4);
    const int width = std::max(w, qCeil(m_minTile)) * cols + m_spacing * (cols - 1);
    return QSize(width, heightForWidth(width));
}

QSize ResponsiveGridLayout::minimumSize() const
{
    int w = 0;
    for (QLayoutItem* item : m_items)
        w = std::max(w, item->minimumSize().width());
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), 0);
}

int ResponsiveGridLayout::heightForWidth(int width) const
{
    return doLayout(QRect(0, 0, width, 0), false);
}

void ResponsiveGridLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    doLayout(rect, true);
}

int ResponsiveGridLayout::doLayout(const QRect& rect, bool apply) const
{
    const QRect area = rect.marginsRemoved(contentsMargins());
    QList<QLayoutItem*> items;
    for (QLayoutItem* item : m_items)
        if (!item->isEmpty())
            items << item;
    const int cols = columnsFor(area.width(), m_minTile);
    if (apply)
        m_columns = cols;
    const qreal cell = std::max<qreal>(0, (area.width() - m_spacing * (cols - 1)) / qreal(cols));
    int y = area.top();
    for (int start = 0; start < items.size(); start += cols) {
        if (start > 0)
            y += m_spacing;
        int rowHeight = 0;
        const int end = std::min<int>(start + cols, static_cast<int>(items.size()));
        for (int i = start; i < end; ++i) {
            QLayoutItem* item = items[i];
            const int w = qRound(cell);
            const int h = item->hasHeightForWidth() ? item->heightForWidth(w) : item->sizeHint().height();
            rowHeight = std::max({rowHeight, h, item->minimumSize().height()});
        }
        if (apply) {
            for (int i = start; i < end; ++i) {
                const int c = i - start;
                const int x0 = area.left() + qRound(c * (cell + m_spacing));
                const int x1 = area.left() + qRound(c * (cell + m_spacing) + cell);
                items[i]->setGeometry(QRect(x0, y, x1 - x0, rowHeight));
            }
        }
        y += rowHeight;
    }
    return y - area.top() + contentsMargins().top() + contentsMargins().bottom();
}

ResponsiveGrid::ResponsiveGrid(qreal minTileWidth, const QList<QWidget*>& children, int spacing, QWidget* parent)
    : QWidget(parent)
{
    m_layout = new ResponsiveGridLayout(minTileWidth, spacing, this);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    setChildren(children);
}

void ResponsiveGrid::addWidget(QWidget* child)
{
    m_layout->addWidget(child);
}

void ResponsiveGrid::setChildren(const QList<QWidget*>& children)
{
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        if (QWidget* w = item->widget(); w && !children.contains(w))
            w->deleteLater();
        delete item;
    }
    for (QWidget* child : children)
        m_layout->addWidget(child);
}

// ---------------------------------------------------------------------------------------------------------

Sparkline::Sparkline(const QList<double>& values, const QColor& color, int height, std::optional<SparkBand> band,
                     QWidget* parent)
    : QWidget(parent)
    , m_values(values)
    , m_color(color)
    , m_band(band)
{
    setFixedHeight(std::max(1, height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Sparkline::setValues(const QList<double>& values)
{
    m_values = values;
    m_picture = QPixmap();
    update();
}

void Sparkline::setColor(const QColor& color)
{
    m_color = color;
    m_picture = QPixmap();
    update();
}

void Sparkline::setBand(std::optional<SparkBand> band)
{
    m_band = band;
    m_picture = QPixmap();
    update();
}

QSize Sparkline::sizeHint() const
{
    return QSize(200, height());
}

Sparkline::Layout Sparkline::layout(const QList<double>& values, std::optional<SparkBand> band, const QSizeF& size)
{
    Layout out;
    QList<double> v;
    v.reserve(values.size());
    for (double x : values)
        if (std::isfinite(x))
            v << x;
    if (band && !(std::isfinite(band->low) && std::isfinite(band->high)))
        band.reset();
    const qreal w = size.width(), h = size.height();
    if (v.size() < 2 || !(w > 0) || !(h > 0))
        return out;

    double lo = *std::min_element(v.begin(), v.end());
    double hi = *std::max_element(v.begin(), v.end());
    if (band) {
        lo = std::min({lo, band->low, band->high});
        hi = std::max({hi, band->low, band->high});
    }
    double range = hi - lo;
    if (range == 0 || !std::isfinite(range))
        range = 1;
    auto y = [&](double value) { return (h - 6) - (value - lo) / range * (h - 12); };
    const qsizetype n = v.size();
    auto x = [&](qsizetype i) { return 6 + double(i) * (w - 12) / double(n - 1); };

    if (band)
        out.band =
            QRectF(QPointF(0, y(std::max(band->low, band->high))), QPointF(w, y(std::min(band->low, band->high))));

    const int columns = std::max(1, static_cast<int>(w));
    if (n <= 2 * columns) {
        for (qsizetype i = 0; i < n; ++i)
            out.points << QPointF(x(i), y(v[i]));
        return out;
    }
    // More values than the width can show: per pixel column keep its lowest and highest value, in order.
    out.thinned = true;
    qsizetype i = 0;
    while (i < n) {
        const int col = static_cast<int>(x(i));
        qsizetype lowAt = i, highAt = i;
        qsizetype j = i;
        for (; j < n && static_cast<int>(x(j)) == col; ++j) {
            if (v[j] < v[lowAt])
                lowAt = j;
            if (v[j] > v[highAt])
                highAt = j;
        }
        const qsizetype first = std::min(lowAt, highAt), second = std::max(lowAt, highAt);
        out.points << QPointF(x(first), y(v[first]));
        if (second != first)
            out.points << QPointF(x(second), y(v[second]));
        i = j;
    }
    if (out.points.last().x() != x(n - 1))
        out.points << QPointF(x(n - 1), y(v[n - 1]));
    return out;
}

void Sparkline::paintEvent(QPaintEvent*)
{
    if (width() <= 0 || height() <= 0)
        return;
    const qreal dpr = devicePixelRatioF();
    const QSize px = (QSizeF(size()) * dpr).toSize();
    if (m_picture.size() != px || m_picture.devicePixelRatio() != dpr)
        render();
    QPainter p(this);
    p.drawPixmap(0, 0, m_picture);
}

void Sparkline::render()
{
    const qreal dpr = devicePixelRatioF();
    m_picture = QPixmap((QSizeF(size()) * dpr).toSize());
    m_picture.setDevicePixelRatio(dpr);
    m_picture.fill(Qt::transparent);
    const Layout l = layout(m_values, m_band, QSizeF(size()));
    if (l.points.size() < 2)
        return;
    QPainter p(&m_picture);
    p.setRenderHint(QPainter::Antialiasing);
    if (l.band)
        p.fillRect(*l.band, withAlpha(argb(hud::Good), 0.12));
    QPen pen(m_color, 2.2);
    pen.setJoinStyle(Qt::RoundJoin);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.drawPolyline(l.points.constData(), static_cast<int>(l.points.size()));
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    // Dots closer than a few pixels would merge into a smear; the line alone shows a dense series.
    const bool dots = !l.thinned && (l.points.last().x() - l.points.first().x()) / (l.points.size() - 1) >= 4;
    if (dots) {
        for (qsizetype i = 0; i + 1 < l.points.size(); ++i)
            p.drawEllipse(l.points[i], 2.2, 2.2);
    }
    p.drawEllipse(l.points.last(), 3.6, 3.6);
}

// ---------------------------------------------------------------------------------------------------------

QPushButton* makeChip(const QString& text, bool checkable, QWidget* parent)
{
    auto* chip = new QPushButton(text, parent);
    chip->setCheckable(checkable);
    chip->setCursor(Qt::PointingHandCursor);
    setHudRole(chip, HudRole::Chip);
    return chip;
}

QToolButton* makeIconButton(const QString& icon, const QString& tooltip, const QColor& color, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    const QColor c = color.isValid() ? color : QColor::fromRgba(hudTheme().palette.onSurface);
    button->setIcon(::icon(icon, c, 22));
    button->setIconSize(QSize(22, 22));
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    button->setAutoRaise(true);
    return button;
}
