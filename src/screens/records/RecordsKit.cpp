#include "screens/records/RecordsKit.h"

#include "i18n/I18n.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Access.h"
#include "widgets/Chip.h"
#include "widgets/Common.h"
#include "widgets/Icons.h"
#include "widgets/PaintedItems.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAccessible>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace recordsui {

RecordsSection::RecordsSection(RecordsPage& page, const QString& title, const QString& icon, QWidget* trailing,
                               QWidget* parent)
    : QWidget(parent)
    , m_page(page)
    , m_trailing(trailing)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_body = new QWidget;
    // add() reaches this column through m_body->layout(), so it must be there before a subclass
    // adds anything.
    auto* column = new QVBoxLayout(m_body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    m_card = new SectionCard(title, m_body, trailing, icon, this);
    layout->addWidget(m_card);
}

// Null when the section has no trailing widget or one of another kind, so only a section that
// passed a tool button may use the result unchecked.
QToolButton* RecordsSection::headerAction() const
{
    return qobject_cast<QToolButton*>(m_trailing);
}

void RecordsSection::add(QWidget* widget)
{
    m_body->layout()->addWidget(widget);
}

TextLabel* label(const QString& text, const HudTextStyle& style, QWidget* parent, int maxLines, const QColor& color)
{
    auto* l = new TextLabel(text, style, parent);
    // An invalid colour, the default, leaves the style's own colour in place.
    if (color.isValid())
        l->setColor(color);
    l->setMaxLines(maxLines);
    return l;
}

TextLabel* hint(const QString& text, QWidget* parent)
{
    return label(text, hudTheme().text.bodyMedium, parent, 0, QColor::fromRgba(hudTheme().palette.muted));
}

PaintedLines::PaintedLines(QWidget* parent)
    : QWidget(parent)
    , m_items(std::make_unique<PaintedItems>(this))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    // The stretch takes the spare height, so the lines stay at the top. addLine relies on it being
    // the last item: with two lines the count is 3, and the third line goes in at index 2.
    m_column->addStretch(1);
}

// Defined here because the header only declares PaintedItems, and unique_ptr needs the whole type
// to delete it.
PaintedLines::~PaintedLines() = default;

void PaintedLines::addLine(const QString& text, const HudTextStyle& style, int maxLines, const QColor& color)
{
    TextItem* line = m_items->text(text, style, color);
    line->setMaxLines(maxLines);
    // Above the stretch that closes the column, as the labels stood.
    m_column->insertItem(m_column->count() - 1, line);
    m_lines << text;
}

QStringList PaintedLines::lines() const
{
    return m_lines;
}

QString PaintedLines::spoken() const
{
    return m_items->texts().join(QLatin1Char('\n'));
}

void PaintedLines::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    m_items->paint(p);
}

void PaintedLines::changeEvent(QEvent* event)
{
    // The painted texts are no widgets and get no change events of their own, so they are told
    // from here.
    m_items->changeEvent(event, m_column);
    QWidget::changeEvent(event);
}

QToolButton* headerButton(const QString& icon, const QString& tooltip, QWidget* parent)
{
    return makeIconButton(icon, tooltip, argb(hud::Accent), parent);
}

namespace {

// What a row's menu holds until it is first opened.
class LazyMenu final : public QObject
{
public:
    // A child of the button, so it goes when the button goes.
    LazyMenu(QToolButton* button, MenuItems items, std::function<void(const QString&)> chosen)
        : QObject(button)
        , m_button(button)
        , m_items(std::move(items))
        , m_chosen(std::move(chosen))
    {
        setObjectName(QStringLiteral("lazyMenu"));
    }

    QMenu* menu()
    {
        // Filled once and then reused: the entries stay as they were given to menuButton.
        if (m_menu)
            return m_menu;
        auto* menu = new QMenu(m_button);
        // With the theme's 10 + 10 of padding, a row's menu entries stand 48 high: easy to hit.
        menu->setStyleSheet(QStringLiteral("QMenu::item { min-height: 28px; }"));
        for (const MenuItem& item : std::as_const(m_items)) {
            QAction* action = menu->addAction(item.label);
            action->setData(item.value);
            action->setEnabled(item.enabled);
            QObject::connect(action, &QAction::triggered, m_button,
                             [chosen = m_chosen, value = item.value] { chosen(value); });
        }
        m_menu = menu;
        return menu;
    }

private:
    QToolButton* m_button;
    QMenu* m_menu = nullptr;
    MenuItems m_items;
    std::function<void(const QString&)> m_chosen;
};

} // namespace

QToolButton* menuButton(const MenuItems& items, std::function<void(const QString&)> chosen, QWidget* parent,
                        const QString& icon, const QColor& color)
{
    auto* button = makeIconButton(icon, QString(), color, parent);
    // RecordRow looks for this name to give the button its spoken "Options for ..." name.
    button->setObjectName(QStringLiteral("rowMenu"));
    auto* lazy = new LazyMenu(button, items, std::move(chosen));
    // The menu opens at the button's lower left corner: for a button 40 high, at its point (0,
    // 40).
    QObject::connect(button, &QToolButton::clicked, lazy,
                     [lazy, button] { lazy->menu()->popup(button->mapToGlobal(QPoint(0, button->height()))); });
    return button;
}

// Gives the menu without a click. Null for a null button and for one that menuButton did not make.
QMenu* menuOf(QToolButton* button)
{
    if (!button)
        return nullptr;
    // The name does the picking: LazyMenu has no Q_OBJECT, so by type alone any QObject child
    // would match.
    auto* lazy = button->findChild<LazyMenu*>(QStringLiteral("lazyMenu"), Qt::FindDirectChildrenOnly);
    return lazy ? lazy->menu() : nullptr;
}

// "Tea & milk" becomes "Tea && milk", which a button draws with a single "&".
QString buttonText(const QString& text)
{
    QString out = text;
    return out.replace(u'&', QStringLiteral("&&"));
}

Dot::Dot(const QColor& color, int size, QWidget* parent)
    : QWidget(parent)
    , m_color(color)
{
    setFixedSize(size, size);
}

void Dot::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
}

RecordRow::RecordRow(QWidget* leading, const QString& title, const QString& sub, QWidget* trailing, QWidget* parent)
    : QWidget(parent)
{
    const HudTheme& theme = hudTheme();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 4, 0, 4);
    row->setSpacing(12);
    // Without a leading mark nothing is added, so the text starts at the row's left edge.
    if (leading)
        row->addWidget(leading, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    m_title = label(title, theme.text.bodyMedium, this, 2);
    texts->addWidget(m_title);
    m_sub = label(sub, theme.text.bodySmall, this, 2, QColor::fromRgba(theme.palette.muted));
    // The label is made even for an empty text, so sub() can read it; hidden, it takes no height
    // in the column.
    m_sub->setVisible(!sub.isEmpty());
    texts->addWidget(m_sub);
    row->addLayout(texts, 1);
    if (trailing) {
        row->addWidget(trailing, 0, Qt::AlignVCenter);
        // A row's menu button shows only an icon: a reader hears whose options it opens.
        if (trailing->objectName() == QLatin1String("rowMenu") && trailing->accessibleName().isEmpty())
            trailing->setAccessibleName(tf("Options for {name}", {{QStringLiteral("name"), title}}));
    }
}

void RecordRow::setClickable(bool on)
{
    m_clickable = on;
    setCursor(on ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QString RecordRow::title() const
{
    return m_title->text();
}

QString RecordRow::sub() const
{
    return m_sub->text();
}

void RecordRow::mousePressEvent(QMouseEvent* event)
{
    // Remembers that the press began here with the left button, which the release needs to count
    // as a click.
    m_pressed = m_clickable && event->button() == Qt::LeftButton;
    QWidget::mousePressEvent(event);
}

void RecordRow::mouseReleaseEvent(QMouseEvent* event)
{
    // A press dragged off the row and released outside it is no click.
    const bool click = m_pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
    m_pressed = false;
    QWidget::mouseReleaseEvent(event);
    // Emitted last, with the press already cleared, since a handler may rebuild the list this row
    // stands in.
    if (click)
        Q_EMIT clicked();
}

// Found again by name among the owner's direct children, so repeated calls for one owner return
// the same chip.
Chip* chipFace(QWidget* owner)
{
    const QString name = QStringLiteral("chipFace");
    if (auto* face = owner->findChild<Chip*>(name, Qt::FindDirectChildrenOnly))
        return face;
    auto* face = new Chip(QString(), owner);
    face->setObjectName(name);
    face->setCheckable(true);
    face->setFocusPolicy(Qt::NoFocus);
    face->hide(); // hidden for good: it is shown through the painted chips only
    return face;
}

PaintedChip::PaintedChip(const QString& text, Chip* face, QWidget* parent)
    : PressTarget(parent)
    , m_text(text)
    , m_face(face)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// The face is shared by all chips of an owner, so it holds whatever the last caller left. Each use
// must come through here to load this chip's label and size, and must be finished before another
// chip asks. Null once the face is gone; callers then draw nothing or fall back.
Chip* PaintedChip::face() const
{
    Chip* face = m_face;
    if (!face)
        return nullptr;
    face->setText(buttonText(m_text));
    if (face->size() != size())
        face->resize(size());
    return face;
}

// Emits no signal, and a repeated value does nothing.
void PaintedChip::setChecked(bool checked)
{
    if (checked == m_checked)
        return;
    m_checked = checked;
    update();
    // The new state is stored before the reader is told, so a reader that asks back gets the new
    // value.
    if (QAccessible::isActive()) {
        QAccessible::State changed;
        changed.checked = true;
        QAccessibleStateChangeEvent event(this, changed);
        QAccessible::updateAccessibility(&event);
    }
}

// Does not toggle the chip: whoever handles clicked() decides and calls setChecked().
void PaintedChip::click()
{
    if (isEnabled())
        Q_EMIT clicked();
}

QString PaintedChip::shownText() const
{
    Chip* f = face();
    if (!f)
        return m_text;
    const QString shown = f->shownText();
    // The face holds the label with "&" doubled, so the uncut case is found by comparing with the
    // face's text: for "A & B" both are "A && B", and the plain "A & B" is returned.
    return shown == f->text() ? m_text : shown;
}

QSize PaintedChip::sizeHint() const
{
    // Measured once and kept, as the label never changes after construction. With no face the hint
    // stays invalid and is tried again next time.
    if (!m_hint.isValid())
        if (Chip* f = face())
            m_hint = f->sizeHint();
    return m_hint;
}

QSize PaintedChip::minimumSizeHint() const
{
    if (!m_minimumHint.isValid())
        if (Chip* f = face())
            m_minimumHint = f->minimumSizeHint();
    return m_minimumHint;
}

bool PaintedChip::event(QEvent* event)
{
    switch (event->type()) {
    case QEvent::ToolTip:
        // A shortened label shows the whole of it as tooltip, as the kit's chip does.
        if (toolTip().isEmpty() && shownText() != m_text) {
            QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), m_text, this);
            return true;
        }
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

void PaintedChip::paintEvent(QPaintEvent*)
{
    if (Chip* f = face())
        f->paintAs(this, isDown(), m_checked);
}

// The radius is capped at half the shorter side: for a chip 80 by 30 and a theme radius of 20, the
// ring gets 15.
void PaintedChip::resizeEvent(QResizeEvent* event)
{
    // The focus ring follows the chip's rounding, as it does on the kit's chip.
    a11y::setRingShape(this, std::min(hudTheme().radii.chip, std::min(width(), height()) / 2));
    QWidget::resizeEvent(event);
}

void PaintedChip::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::StyleChange:
    case QEvent::FontChange:
    case QEvent::PaletteChange:
        // Both hints were measured with the old font and style; once dropped, updateGeometry()
        // makes the layout ask for them again.
        m_hint = QSize();
        m_minimumHint = QSize();
        updateGeometry();
        update();
        break;
    default:
        break;
    }
    PressTarget::changeEvent(event);
}

QWidget* iconLabel(const QString& icon, const QColor& color, int size, QWidget* parent)
{
    auto* l = new QLabel(parent);
    l->setFixedSize(size, size);
    // Drawn once, for the pixel ratio the label has at this moment.
    l->setPixmap(iconPixmap(icon, color, size, l->devicePixelRatioF()));
    return l;
}

} // namespace recordsui
