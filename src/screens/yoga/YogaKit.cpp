/*
 * Provides the shared pieces of the yoga screens: painted text rows, the safety box, a row of
 * choice chips, a tappable card and a few text helpers. The painted pieces make no child widget
 * per line: a PaintedItems member creates text and icon items, a layout places them, and the
 * owning widget draws them in paintEvent() and passes change events on to them. bullets() and the
 * safety box translate their lines themselves, whereas label(), addLine(), ChipRow and the safety
 * box's title take text that is ready to show.
 */
#include "screens/yoga/YogaKit.h"

#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/BoxDecoration.h"
#include "widgets/Common.h"
#include "widgets/DecoratedBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace yogakit {

TextLabel* label(const QString& text, const HudTextStyle& style, const QColor& color, QWidget* parent)
{
    auto* l = new TextLabel(text, parent);
    l->setTextStyle(style, color);
    return l;
}

namespace {

// The cell a bullet's icon stands in, at the top of its line.
constexpr QSize bulletCell(16, 18);

// A line after an icon, 8 units apart, in a row of the column; without an icon, the line alone.
void addRow(PaintedItems& items, QVBoxLayout* column, const QString& text, const HudTextStyle& style,
            const QColor& color, const QPixmap& icon)
{
    TextItem* line = items.text(text, style, color);
    if (icon.isNull()) {
        column->addItem(line);
        return;
    }
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    IconItem* mark = items.icon(icon, bulletCell);
    // Keeps the mark beside the first line when the text wraps over several.
    mark->setAlignment(Qt::AlignTop);
    row->addItem(mark);
    row->addItem(line);
    // Index 1 is the text, which gets all the spare width: a row of 200 units leaves it 200 - 16 -
    // 8 = 176.
    row->setStretch(1, 1);
    column->addLayout(row);
}

// The "Practise safely" box: the health-and-safety icon and a bold title, then the lines after amber chevrons,
// all painted by the box.
class SafetyBox final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SafetyBox)
    Q_PROPERTY(QString a11yText READ a11yText)

public:
    SafetyBox(const QString& title, const QStringList& lines, QWidget* parent)
        : DecoratedBox(parent)
    {
        BoxDecoration d;
        d.fill = withAlpha(QColor(Amber), 0.10);
        d.radius = 12;
        setDecoration(d);
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(14, 12, 14, 12);
        column->setSpacing(8);
        auto* head = new QHBoxLayout;
        head->setSpacing(8);
        // The pixmap is rendered for the screen's pixel ratio but laid out as 20 by 20 logical
        // units, so it stays sharp on dense screens without growing.
        head->addItem(m_items.icon(
            iconPixmap(QStringLiteral("health_and_safety"), QColor(Amber), 20, devicePixelRatioF()), QSize(20, 20)));
        HudTextStyle bold = hudTheme().text.titleSmall;
        bold.weight = 700;
        head->addItem(m_items.text(title, bold));
        head->setStretch(1, 1);
        column->addLayout(head);
        auto* rows = new QVBoxLayout;
        rows->setSpacing(6);
        // One pixmap serves all the lines, so it is rendered once, outside the loop.
        const QPixmap chevron = iconPixmap(QStringLiteral("chevron_right"), QColor(Amber), 16, devicePixelRatioF());
        for (const QString& line : lines)
            addRow(m_items, rows, t(line), hudTheme().text.bodySmall, QColor(), chevron);
        column->addLayout(rows);
    }

    // The painted texts aren't widgets a screen reader could find, so the box offers them as one
    // text, a line for each.
    QString a11yText() const { return m_items.texts().join(QLatin1Char('\n')); }

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The background must come first, or its fill would lie over the text.
        DecoratedBox::paintEvent(event);
        QPainter p(this);
        m_items.paint(p);
    }
    void changeEvent(QEvent* event) override
    {
        // Qt sends change events to widgets only, so the box has to hand them to its items, along
        // with the layout that places them.
        m_items.changeEvent(event, layout());
        DecoratedBox::changeEvent(event);
    }

private:
    // Initialised before the constructor's body runs, which already creates items through it.
    PaintedItems m_items{this};
};

} // namespace

TextRows::TextRows(QWidget* parent)
    : QWidget(parent)
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(6);
}

// Replaces the defaults from the constructor, no margins and a spacing of 6, for rows already
// added as well as later ones.
void TextRows::setColumn(const QMargins& margins, int spacing)
{
    m_column->setContentsMargins(margins);
    m_column->setSpacing(spacing);
}

void TextRows::addLine(const QString& text, const HudTextStyle& style, const QColor& color, const QPixmap& icon)
{
    addRow(m_items, m_column, text, style, color, icon);
}

QString TextRows::a11yText() const
{
    return lines().join(QLatin1Char('\n'));
}

void TextRows::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_items.paint(p);
}

void TextRows::changeEvent(QEvent* event)
{
    m_items.changeEvent(event, m_column);
    QWidget::changeEvent(event);
}

QWidget* bullets(const QStringList& lines, const QColor& color, const QString& iconName, QWidget* parent)
{
    auto* box = new TextRows(parent);
    const QPixmap mark = iconPixmap(iconName, color, 16, box->devicePixelRatioF());
    for (const QString& line : lines)
        box->addLine(t(line), hudTheme().text.bodySmall, QColor(), mark);
    return box;
}

QWidget* safetyBox(const QString& title, const QStringList& lines, QWidget* parent)
{
    return new SafetyBox(title, lines, parent);
}

// Sums up a breathing pattern in one line. Phases of 4, 7 and 8 seconds give "4 · 7 · 8 s"; a
// phase with a pulse of 30 over 20 seconds contributes "30× / 20". A missing length counts as 0,
// and phases that are absent or not an array give an empty string.
QString patternTiming(const Json& breath)
{
    const Json* phases = json::member(breath, "phases");
    if (!phases || !phases->is_array())
        return {};
    // Only a lone "still" phase reads this way; beside other phases it is listed with its seconds.
    if (phases->size() == 1 && json::text((*phases)[0], "style") == QLatin1String("still"))
        return t("At your own pace");
    QStringList parts;
    for (const Json& phase : *phases) {
        const QString secs = QString::number(json::integer(phase, "secs", 0));
        if (const auto pulse = json::integer(phase, "pulse"))
            parts << QString::number(*pulse) + QStringLiteral("× / ") + secs;
        else
            parts << secs;
    }
    return parts.join(QStringLiteral(" · ")) + QStringLiteral(" s");
}

TextLabel* smallNote(const QString& text, QWidget* parent)
{
    auto* l = label(text, hudTheme().text.bodySmall, QColor::fromRgba(hudTheme().palette.muted), parent);
    // Works on a copy of the label's font, so the italics are added to the style that label() has
    // just set.
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

ChipRow::ChipRow(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = makeChip(labels[i], true, this);
        m_chips << chip;
        flow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            // A tap on the chosen chip keeps it chosen.
            setSelected(i);
            // Sent after the selection is updated, so a listener sees the new state. It is also
            // sent when the chosen chip is tapped again.
            Q_EMIT picked(i);
        });
    }
    a11y::setChoiceGroup(m_chips);
}

// Any index outside the row means no choice: with three chips, both -1 and 3 store -1 and uncheck
// them all. It doesn't emit picked, so code can set the choice without setting off its listeners.
void ChipRow::setSelected(int index)
{
    m_selected = index >= 0 && index < m_chips.size() ? index : -1;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == m_selected);
}

namespace {

bool activates(const QKeyEvent* event)
{
    // Auto-repeat is left out so that holding the key down taps once, not over and over. Return
    // and the keypad's Enter are separate keys in Qt.
    return !event->isAutoRepeat() &&
           (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

} // namespace

QString startName(const QString& practice)
{
    // The name fills a placeholder, so a translation can put it wherever its grammar needs it.
    return tf("Start {name}", {{QStringLiteral("name"), practice}});
}

TapCard::TapCard(QWidget* parent)
    : HudPanel(0.4, std::nullopt, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

// Finds a name for the card, trying the explicit accessible name, then painted texts, then the
// first non-empty TextLabel and finally QLabel among its descendants. With painted texts "A" and
// "B", a plain card is called "A", but one that holds a button is called "A, B". With nothing
// found the name is empty.
QString TapCard::accessibleText() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    if (const QStringList painted = m_painted.texts(); !painted.isEmpty())
        return m_holdsButton ? painted.join(QStringLiteral(", ")) : painted.first();
    for (const auto* label : findChildren<const TextLabel*>())
        if (!label->text().isEmpty())
            return label->text();
    for (const auto* label : findChildren<const QLabel*>())
        if (!label->text().isEmpty())
            return label->text();
    return {};
}

// Takes the card itself out of the focus order and presents it as a group, leaving keyboard focus
// to the button inside. Mouse clicks on the card still emit tapped.
void TapCard::setHoldsButton()
{
    m_holdsButton = true;
    setFocusPolicy(Qt::NoFocus);
    a11y::setRole(this, QAccessible::Grouping);
}

void TapCard::keyPressEvent(QKeyEvent* event)
{
    if (activates(event) && isEnabled()) {
        Q_EMIT tapped();
        // Returning without the base call leaves the key event accepted, so it doesn't travel on
        // to a parent.
        return;
    }
    HudPanel::keyPressEvent(event);
}

void TapCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The release must fall inside the card, so dragging off it before letting go cancels the tap.
    // The base gets the event in either case.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        Q_EMIT tapped();
    HudPanel::mouseReleaseEvent(event);
}

void TapCard::paintEvent(QPaintEvent* event)
{
    HudPanel::paintEvent(event);
    // Cards made of child widgets alone need no painter here.
    if (m_painted.isEmpty())
        return;
    QPainter p(this);
    m_painted.paint(p);
}

void TapCard::changeEvent(QEvent* event)
{
    m_painted.changeEvent(event, layout());
    HudPanel::changeEvent(event);
}

int indexOf(const QList<double>& values, double value)
{
    for (int i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return i;
    return -1;
}

} // namespace yogakit

#include "YogaKit.moc"
