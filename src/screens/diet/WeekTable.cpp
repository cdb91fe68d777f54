/*
 * Two widgets that paint their own text instead of holding a label for each piece. WeekTable keeps
 * its fonts, column widths and row heights in a cache: addRow and a change of the theme's fonts
 * mark it stale, and sizeHint and paintEvent refill it through measure before using it. DayRow
 * keeps no such cache; it works out its sizes from the theme at each call and places its trailing
 * widget by hand when resized.
 */
#include "screens/diet/WeekTable.h"

#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHash>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kColumnGap = 18;
constexpr int kRowGap = 6;

} // namespace

WeekTable::WeekTable(const QStringList& headings, QWidget* parent)
    : QWidget(parent)
    , m_headings(headings)
{
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void WeekTable::addRow(const QList<Cell>& cells)
{
    QList<Cell> row = cells;
    // Makes each row exactly as long as the headings, because measuring and painting index every
    // column without a check. With four headings, a row of three cells gains an empty one and a
    // row of five loses its last.
    row.resize(m_headings.size());
    m_rows.append(std::move(row));
    // Marked stale before updateGeometry, so the next size request measures with the new row
    // included.
    m_measured = false;
    updateGeometry();
    update();
}

// Each entry is itself a list of strings, the headings first, so a table with two rows gives three
// entries. Colours are left out.
QVariantList WeekTable::a11yRows() const
{
    QVariantList rows{m_headings};
    for (const QList<Cell>& row : m_rows) {
        QStringList texts;
        for (const Cell& c : row)
            texts << c.text;
        rows << texts;
    }
    return rows;
}

namespace {

// Used both for measuring and for the check in changeEvent, so the two compare fonts built in the
// same way.
QFont headFontOf(const HudTheme& theme)
{
    HudTextStyle head = theme.text.labelLarge;
    head.weight = 700;
    return head.font();
}

} // namespace

void WeekTable::measure() const
{
    // Measured once, when first asked for: a page adds its rows, then is polished and reparented, each of which
    // would otherwise measure every cell again.
    if (m_measured)
        return;
    m_measured = true;
    const HudTheme& theme = hudTheme();
    m_headFont = headFontOf(theme);
    m_cellFont = theme.text.bodyMedium.font();
    const QFontMetrics headMetrics(m_headFont);
    const QFontMetrics cellMetrics(m_cellFont);
    m_headHeight = headMetrics.height() + kRowGap;
    m_rowHeight = cellMetrics.height() + kRowGap;
    m_widths.clear();
    // Weeks repeat many of their texts (seven days, the same share of a need): each text is shaped once.
    QHash<QString, int> advances;
    // A column is as wide as its heading or its widest cell: a heading of 40 pixels over cells of
    // 25 and 52 gives 52. The cache of widths serves all columns because the cells share one font;
    // headings use the bold font and must stay out of it.
    for (int c = 0; c < m_headings.size(); ++c) {
        int w = headMetrics.horizontalAdvance(m_headings[c]);
        for (const QList<Cell>& row : m_rows) {
            auto it = advances.constFind(row[c].text);
            if (it == advances.constEnd())
                it = advances.insert(row[c].text, cellMetrics.horizontalAdvance(row[c].text));
            w = std::max(w, *it);
        }
        m_widths << w;
    }
}

// Gaps count only between columns. Widths of 50, 60 and 40 make 150 plus two gaps of 18, which is
// 186. The max keeps a table without headings from getting a negative gap.
QSize WeekTable::sizeHint() const
{
    measure();
    int width = 0;
    for (int w : m_widths)
        width += w;
    width += kColumnGap * std::max<int>(0, int(m_widths.size()) - 1);
    return {width, m_headHeight + m_rowHeight * int(m_rows.size())};
}

void WeekTable::changeEvent(QEvent* event)
{
    // Every move to a new parent says the font changed; the cells are measured again only when the theme's
    // fonts did.
    if ((event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) && m_measured) {
        const HudTheme& theme = hudTheme();
        // A table not yet measured skips this check, since its first measurement reads the current
        // fonts anyway.
        if (headFontOf(theme) != m_headFont || theme.text.bodyMedium.font() != m_cellFont) {
            m_measured = false;
            updateGeometry();
        }
    }
    QWidget::changeEvent(event);
}

void WeekTable::paintEvent(QPaintEvent*)
{
    measure();
    const HudTheme& theme = hudTheme();
    const QColor text = QColor::fromRgba(theme.palette.onSurface);
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Draws the heading row and the cell rows alike; the callers supply the text and colour for a
    // column. With widths of 50, 60 and 40 the columns start at 0, 68 and 146, which matches the
    // sum in sizeHint.
    const auto drawRow = [&](int top, int height, const QFont& font, const auto& textOf, const auto& colorOf) {
        p.setFont(font);
        int x = 0;
        for (int c = 0; c < m_widths.size(); ++c) {
            const QColor color = colorOf(c);
            p.setPen(color.isValid() ? color : text);
            p.drawText(QRect(x, top, m_widths[c] + kColumnGap, height), Qt::AlignLeft | Qt::AlignVCenter, textOf(c));
            x += m_widths[c] + kColumnGap;
        }
    };
    drawRow(
        0, m_headHeight, m_headFont, [this](int c) { return m_headings[c]; }, [](int) { return QColor(); });
    int top = m_headHeight;
    for (const QList<Cell>& row : m_rows) {
        drawRow(
            top, m_rowHeight, m_cellFont, [&row](int c) { return row[c].text; },
            [&row](int c) { return row[c].color; });
        top += m_rowHeight;
    }
}

namespace {

constexpr int kIconSize = 18;
constexpr int kRowPad = 4;
constexpr int kGap = 12;

} // namespace

// The trailing widget may be null. Otherwise it becomes a child of the row and is deleted with it.
DayRow::DayRow(const QString& icon, const QColor& iconColor, const QString& title, const QString& sub,
               QWidget* trailing, QWidget* parent)
    : QWidget(parent)
    , m_icon(icon)
    , m_iconColor(iconColor)
    , m_title(title)
    , m_sub(sub)
    , m_trailing(trailing)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    if (m_trailing)
        m_trailing->setParent(this);
}

// The height is that of the text block or the trailing widget, whichever is taller, plus padding.
// A title of 20 and a sub line of 16 make 38, so 46 with padding; a button 44 high raises that to
// 52.
QSize DayRow::sizeHint() const
{
    const HudTheme& theme = hudTheme();
    int height = QFontMetrics(theme.text.bodyMedium.font()).height();
    if (!m_sub.isEmpty())
        height += 2 + QFontMetrics(theme.text.bodySmall.font()).height();
    if (m_trailing)
        height = std::max(height, m_trailing->sizeHint().height());
    return {320, height + 2 * kRowPad};
}

// Icon, gap and 60 pixels for text make 90. With a trailing widget those 60 also cover the gap
// before it, which leaves 48 for text.
QSize DayRow::minimumSizeHint() const
{
    return {kIconSize + kGap + 60 + (m_trailing ? m_trailing->sizeHint().width() : 0), sizeHint().height()};
}

void DayRow::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // No layout manages the row, so the trailing widget is set against the right edge here and
    // centred in height. In a row of 400 by 44, a button of 80 by 36 lands at 320, 4.
    if (m_trailing) {
        const QSize s = m_trailing->sizeHint();
        m_trailing->setGeometry(width() - s.width(), (height() - s.height()) / 2, s.width(), s.height());
    }
}

void DayRow::paintEvent(QPaintEvent*)
{
    const HudTheme& theme = hudTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QPixmap pm = iconPixmap(m_icon, m_iconColor, kIconSize, devicePixelRatioF());
    p.drawPixmap(QPoint(0, (height() - kIconSize) / 2), pm);
    const int left = kIconSize + kGap;
    const int right = width() - (m_trailing ? m_trailing->width() + kGap : 0);
    // In a row 400 wide with a button of 80, text runs from 30 to 308, so room is 278. The max
    // stops a very narrow row from giving a negative width.
    const int room = std::max(0, right - left);
    const QFont titleFont = theme.text.bodyMedium.font();
    const QFont subFont = theme.text.bodySmall.font();
    const QFontMetrics tm(titleFont);
    const QFontMetrics sm(subFont);
    const int textHeight = tm.height() + (m_sub.isEmpty() ? 0 : 2 + sm.height());
    // Title and sub line are centred as one block, so a row without a sub line has its title in
    // the middle.
    int top = (height() - textHeight) / 2;
    p.setFont(titleFont);
    p.setPen(QColor::fromRgba(theme.palette.onSurface));
    p.drawText(QRect(left, top, room, tm.height()), Qt::AlignLeft | Qt::AlignVCenter,
               tm.elidedText(m_title, Qt::ElideRight, room));
    if (!m_sub.isEmpty()) {
        top += tm.height() + 2;
        p.setFont(subFont);
        p.setPen(QColor::fromRgba(theme.palette.muted));
        p.drawText(QRect(left, top, room, sm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   sm.elidedText(m_sub, Qt::ElideRight, room));
    }
}
