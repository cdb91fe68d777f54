/*
 * Draws a column of equally high cards in a single widget and handles the pointer, the keys and
 * the screen reader for them. Two kinds of index are in play: a place counts in m_cards, while
 * m_hover, m_current and the n of cardRect count in m_shown, whose entries are places; opened
 * sends a place. As rows share one height, going from a card to pixels and back is plain
 * arithmetic. Row height, fitted texts and mark pictures are worked out when first needed and kept
 * until the cards, the width or the font change.
 */
#include "screens/diet/DishCards.h"

#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/BoxDecoration.h"
#include "widgets/Theme.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <algorithm>

namespace {

constexpr int kGap = 8;
constexpr int kPadX = 16;
constexpr int kPadY = 12;
constexpr int kMarkWidth = 40;

QFont titleFont(const QString& text)
{
    HudTextStyle s = hudTheme().text.titleSmall;
    s.weight = 700;
    return fontForText(s.font(), text);
}

QFont lineFont(const QString& text)
{
    return fontForText(hudTheme().text.bodySmall.font(), text);
}

} // namespace

DishCards::DishCards(std::vector<Card> cards, QWidget* parent)
    : QWidget(parent)
{
    setCards(std::move(cards));
    // Without tracking, move events come only while a button is held, and no card would light up
    // under the pointer.
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void DishCards::setCards(std::vector<Card> cards)
{
    m_cards = std::move(cards);
    // Each card is shown at its own place: three cards give 0, 1, 2.
    m_shown.resize(m_cards.size());
    for (size_t i = 0; i < m_shown.size(); ++i)
        m_shown[i] = int(i);
    m_hover = -1;
    m_current = -1;
    m_rowHeight = -1; // the first card, whose script sets the line heights, may be another
    // Needed even when the new list is as long as the old one: drawn compares only the sizes, so
    // it would otherwise go on showing the old texts.
    m_drawn.clear();
    updateGeometry();
    update();
}

void DishCards::setShown(std::vector<int> shown)
{
    if (shown == m_shown)
        return;
    m_shown = std::move(shown);
    m_hover = -1;
    // The mark keeps its position, not its card: at 5 with three cards left it moves to 2, and -1
    // stays -1. Entries of shown must be valid places in m_cards, as they are used unchecked. The
    // fitted texts are kept, since they are stored by place.
    m_current = m_shown.empty() ? -1 : std::min(m_current, int(m_shown.size()) - 1);
    updateGeometry();
    update();
}

int DishCards::rowHeight() const
{
    if (m_rowHeight < 0) {
        // The line heights of the shown texts' scripts; the first card stands for the rest.
        const Card sample = m_cards.empty() ? Card{} : m_cards.front();
        const QString latin = QStringLiteral("Ag");
        const int title = std::max(lineHeightFor(titleFont(sample.title), sample.title + latin),
                                   lineHeightFor(titleFont(latin), latin));
        const int line = std::max(lineHeightFor(lineFont(sample.line), sample.line + latin),
                                  lineHeightFor(lineFont(sample.prep), sample.prep + latin));
        // With a title line of 20 and text lines of 16 this is 24 + 20 + 4 + 32 = 80. Both text
        // lines are counted even for a card without a preparation, so that rows stay equal.
        m_rowHeight = 2 * kPadY + title + 4 + 2 * line;
    }
    return m_rowHeight;
}

// With rows of 80 the step is 88, so card 2 covers 176 up to 256.
QRect DishCards::cardRect(int n) const
{
    return QRect(0, n * (rowHeight() + kGap), width(), rowHeight());
}

// The width plays no part because texts are elided, not wrapped. The last card has no gap below
// it: three rows of 80 need 240 + 16 = 256.
int DishCards::heightForWidth(int) const
{
    const int n = int(m_shown.size());
    return n == 0 ? 0 : n * rowHeight() + (n - 1) * kGap;
}

QSize DishCards::sizeHint() const
{
    return QSize(320, heightForWidth(320));
}

QSize DishCards::minimumSizeHint() const
{
    return QSize(120, heightForWidth(120));
}

int DishCards::shownAt(const QPoint& pos) const
{
    // A negative y must be caught here, since integer division rounds towards zero: -5 / 88 is 0
    // and would hit the first card.
    if (pos.y() < 0 || pos.x() < 0 || pos.x() >= width())
        return -1;
    const int step = rowHeight() + kGap;
    const int n = pos.y() / step;
    // The second test rejects the gap between cards: with a step of 88, y = 170 gives n = 1 and a
    // remainder of 82, which is past the row's 80.
    if (n >= int(m_shown.size()) || pos.y() - n * step >= rowHeight())
        return -1;
    return n;
}

void DishCards::paintEvent(QPaintEvent* event)
{
    const HudTheme& theme = hudTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const int step = rowHeight() + kGap;
    // Only the rows that the exposed area touches are painted: from 100 to 300 with a step of 88
    // these are rows 1 to 3. An empty list makes last -1, so the loop doesn't run.
    const int first = std::max(0, event->rect().top() / step);
    const int last = std::min(int(m_shown.size()) - 1, event->rect().bottom() / step);
    const QColor muted = QColor::fromRgba(theme.palette.muted);
    const QColor text = QColor::fromRgba(theme.palette.onSurface);
    for (int n = first; n <= last; ++n) {
        const Card& c = m_cards[size_t(m_shown[size_t(n)])];
        // The panel of the records page's sections (without the glow, which a long list cannot afford), its
        // border lit under the pointer or the keyboard.
        const QRectF box = QRectF(cardRect(n)).adjusted(0.5, 0.5, -0.5, -0.5);
        BoxDecoration panel = hudPanel(theme, 0.35);
        // The current card is lit only while the list has the focus, but m_current is kept, so the
        // keys go on from there when the focus returns.
        if (n == m_hover || (n == m_current && hasFocus()))
            panel.border = QColor::fromRgba(hud::Accent);
        paintBoxBodyFromPictures(p, box, panel);

        // Space for the mark is taken only where there is one: at a width of 320 the text gets 248
        // with a mark and 288 without.
        const QRect inner = cardRect(n).adjusted(kPadX, kPadY, -kPadX - (c.mark.isEmpty() ? 0 : kMarkWidth), -kPadY);
        const Drawn& d = drawn(m_shown[size_t(n)], inner.width());
        p.setFont(d.fonts[0]);
        p.setPen(text);
        p.drawText(QRect(inner.left(), inner.top(), inner.width(), d.heights[0]), Qt::AlignLeft | Qt::AlignVCenter,
                   d.texts[0]);
        // The 4 is the same gap that rowHeight counts between the title and the lines; change both
        // together.
        int y = inner.top() + d.heights[0] + 4;
        p.setPen(muted);
        for (int i = 1; i < 3; ++i) {
            p.setFont(d.fonts[i]);
            p.drawText(QRect(inner.left(), y, inner.width(), d.heights[i]), Qt::AlignLeft | Qt::AlignVCenter,
                       d.texts[i]);
            y += d.heights[i];
        }
        if (!c.mark.isEmpty()) {
            const QRect mark(cardRect(n).right() - kPadX - kMarkWidth, cardRect(n).top(), kMarkWidth, rowHeight());
            p.drawPixmap(mark.topLeft(), markPicture(c.mark, text));
        }
    }
}

// Choosing a face for a text, measuring its line and eliding it shape the text each time: a card keeps what it
// drew at its width, so a keystroke that moves it draws the same strings without working them out again.
const DishCards::Drawn& DishCards::drawn(int place, int width) const
{
    // The sizes differ after a clear, and the fresh entries have width -1, so each card is fitted
    // when it is first painted.
    if (m_drawn.size() != m_cards.size())
        m_drawn.assign(m_cards.size(), Drawn{});
    Drawn& d = m_drawn[size_t(place)];
    if (d.width != width) {
        const Card& c = m_cards[size_t(place)];
        // This order is what paintEvent draws by: 0 is the title, 1 the line and 2 the
        // preparation.
        const QString* texts[] = {&c.title, &c.line, &c.prep};
        for (int i = 0; i < 3; ++i) {
            d.fonts[i] = i == 0 ? titleFont(*texts[i]) : lineFont(*texts[i]);
            d.heights[i] = lineHeightFor(d.fonts[i], *texts[i]);
            d.texts[i] = QFontMetrics(d.fonts[i]).elidedText(*texts[i], Qt::ElideRight, width);
        }
        d.width = width;
    }
    return d;
}

// A colour emoji's glyph is a picture the font engine decodes again each time it is drawn; the marks are few, so
// each is drawn once per row height and copied onto the cards from then on.
const QPixmap& DishCards::markPicture(const QString& mark, const QColor& pen) const
{
    const qreal dpr = devicePixelRatioF();
    const QSize size(kMarkWidth, rowHeight());
    // An unknown mark gets a null picture here, which the next test then fills. The reference
    // lasts until another mark is added to the hash, so the caller should draw it at once.
    QPixmap& picture = m_marks[mark];
    if (picture.isNull() || picture.devicePixelRatio() != dpr || picture.deviceIndependentSize().toSize() != size) {
        // Sized in device pixels: a row of 80 at a ratio of 2 gives 80 by 160. Setting the ratio
        // before the painter opens lets the drawing below use logical units.
        picture = QPixmap((QSizeF(size) * dpr).toSize());
        picture.setDevicePixelRatio(dpr);
        // A new pixmap's content is undefined, so it is cleared before the glyph is drawn.
        picture.fill(Qt::transparent);
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        QFont mf = font();
        mf.setPixelSize(24);
        p.setFont(mf);
        p.setPen(pen);
        p.drawText(QRect(QPoint(0, 0), size), Qt::AlignRight | Qt::AlignVCenter, mark);
    }
    return picture;
}

void DishCards::mouseMoveEvent(QMouseEvent* event)
{
    const int n = shownAt(event->position().toPoint());
    // Repaints when the pointer passes to another card or into a gap, not on every move.
    if (n != m_hover) {
        m_hover = n;
        setCursor(n >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
        update();
    }
    QWidget::mouseMoveEvent(event);
}

void DishCards::mouseReleaseEvent(QMouseEvent* event)
{
    const int n = event->button() == Qt::LeftButton ? shownAt(event->position().toPoint()) : -1;
    if (n >= 0) {
        // The arrow keys go on from the clicked card. Nothing in the widget is touched after the
        // signal, so a receiver may replace the cards.
        m_current = n;
        Q_EMIT opened(m_shown[size_t(n)]);
        return;
    }
    QWidget::mouseReleaseEvent(event);
}

void DishCards::keyPressEvent(QKeyEvent* event)
{
    const int count = int(m_shown.size());
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
        if (count > 0) {
            const int step = event->key() == Qt::Key_Down ? 1 : -1;
            // With no current card either arrow goes to the first one. At the ends the mark stays
            // put: on the last of three, Down gives 3, clamped to 2.
            setCurrent(std::clamp(m_current < 0 ? 0 : m_current + step, 0, count - 1));
        }
        return;
    case Qt::Key_Home:
    case Qt::Key_End:
        if (count > 0)
            setCurrent(event->key() == Qt::Key_Home ? 0 : count - 1);
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        if (m_current >= 0 && m_current < count)
            Q_EMIT opened(m_shown[size_t(m_current)]);
        return;
    default:
        QWidget::keyPressEvent(event);
    }
}

QStringList DishCards::a11yItems() const
{
    QStringList items;
    items.reserve(qsizetype(m_shown.size()));
    for (int place : m_shown) {
        const Card& c = m_cards[size_t(place)];
        QString item = c.title + QStringLiteral(", ") + c.line;
        if (!c.prep.isEmpty())
            item += QStringLiteral(", ") + c.prep;
        items << item;
    }
    return items;
}

void DishCards::setCurrent(int n)
{
    // Compared before the assignment, so that the reader hears a change and not a repeat.
    // Scrolling happens either way, which brings back a card that was scrolled out of sight when
    // Down is pressed on the last one.
    const bool moved = n != m_current;
    m_current = n;
    update();
    // The card the keys are on stays in sight and is the one a reader hears.
    if (n >= 0)
        a11y::scrollIntoView(this, cardRect(n));
    if (moved)
        a11y::currentChanged(this);
}

// Reached by the keyboard, the list marks its first card, so that Return opens something the eye can see.
void DishCards::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // A mouse press marks nothing here, because the release picks the card itself and jumping to
    // the first card would scroll the list under the pointer.
    if (m_current < 0 && !m_shown.empty() && event->reason() != Qt::MouseFocusReason)
        setCurrent(0);
    else if (m_current >= 0)
        a11y::scrollIntoView(this, cardRect(m_current));
}

void DishCards::leaveEvent(QEvent* event)
{
    // No move events come once the pointer is outside, so the lit card is cleared here.
    m_hover = -1;
    update();
    QWidget::leaveEvent(event);
}

void DishCards::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        // Mark pictures are drawn with the widget's font and the fitted texts rest on measured
        // faces, so both go along with the row height, and the layout is asked for a new height.
        m_rowHeight = -1;
        m_marks.clear();
        m_drawn.clear();
        updateGeometry();
    }
    QWidget::changeEvent(event);
}
