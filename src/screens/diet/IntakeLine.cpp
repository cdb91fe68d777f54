#include "screens/diet/IntakeLine.h"

#include "i18n/Fmt.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLayoutItem>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Widest line a text asks for before it prefers to wrap, as for a TextLabel.
constexpr int kPreferredMaxWidth = 560;
// Between the name and its meal.
constexpr int kNameGap = 2;
constexpr int kGramsWidth = 56;

// A text of the line: its block in the style's font (resolved against the line's, as a label's is against its
// parent's) and its colour.
struct Text
{
    TextBlock block;
    QFont styleFont;
    QColor color;
    bool struck = false;

    Text(const QString& text, const HudTextStyle& style, const QColor& colour)
        : styleFont(style.font())
        , color(colour)
    {
        block.setText(text);
    }

    // `kept`: the fonts the other lines of the column took, one object for each style, so that the faces a font
    // finds are looked up once for a day's lines and not again for each line's copy.
    void resolve(const QWidget* host, QList<QFont>& kept)
    {
        QFont f = styleFont.resolve(host->font());
        if (struck)
            f.setStrikeOut(true);
        for (const QFont& k : std::as_const(kept))
            if (k == f && k.resolveMask() == f.resolveMask()) {
                block.setFont(k);
                return;
            }
        kept << f;
        block.setFont(f);
    }
    // As a TextLabel's: its widest paragraph up to the width where it prefers to wrap.
    int hintWidth() const { return std::min(block.naturalWidth(), kPreferredMaxWidth); }
    int leastWidth() const { return std::min(hintWidth(), QFontMetrics(block.shownFont()).averageCharWidth() * 4); }
    int leastHeight() const { return block.text().isEmpty() ? 0 : block.lineHeight(); }
    int heightFor(int width) const { return block.heightFor(std::max(0, width)); }

    // Drawn as the label drew itself: inside its own box, greyed while the line is disabled.
    void paint(QPainter& p, const QWidget* host, const QRect& box, Qt::Alignment alignment)
    {
        if (block.text().isEmpty() || box.isEmpty())
            return;
        p.save();
        p.setClipRect(box, Qt::IntersectClip);
        block.paint(p, box, host->isEnabled() ? color : withAlpha(color, 0.38), alignment);
        p.restore();
    }
};

} // namespace

// The name over its meal, as a column of two labels stood in the line, in the middle of its height.
class IntakeLine::Names final : public QLayoutItem
{
public:
    Names(const QString& name, const QString& section)
        : m_name(name, hudTheme().text.bodyMedium, QColor::fromRgba(hudTheme().palette.onSurface))
        , m_section(section, hudTheme().text.bodySmall, QColor::fromRgba(hudTheme().palette.muted))
        , m_hasSection(!section.isEmpty())
    {}

    Text& name() { return m_name; }
    const Text& name() const { return m_name; }
    const Text* section() const { return m_hasSection ? &m_section : nullptr; }

    void resolve(const QWidget* host, QList<QFont>& kept)
    {
        m_name.resolve(host, kept);
        m_section.resolve(host, kept);
    }

    QSize sizeHint() const override
    {
        const int nameW = m_name.hintWidth();
        if (!m_hasSection)
            return QSize(nameW, m_name.heightFor(nameW));
        const int sectionW = m_section.hintWidth();
        return QSize(std::max(nameW, sectionW), m_name.heightFor(nameW) + kNameGap + m_section.heightFor(sectionW));
    }
    QSize minimumSize() const override
    {
        if (!m_hasSection)
            return QSize(m_name.leastWidth(), m_name.leastHeight());
        return QSize(std::max(m_name.leastWidth(), m_section.leastWidth()),
                     m_name.leastHeight() + kNameGap + m_section.leastHeight());
    }
    QSize maximumSize() const override { return QSize(QLAYOUTSIZE_MAX, QLAYOUTSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override
    {
        return m_name.heightFor(width) + (m_hasSection ? kNameGap + m_section.heightFor(width) : 0);
    }
    void setGeometry(const QRect& rect) override
    {
        m_rect = rect;
        // As tall as its lines at the width it is given, in the middle of the line's height.
        const int h = std::min(rect.height(), heightForWidth(rect.width()));
        const int y = rect.y() + (rect.height() - h) / 2;
        const int nameH = m_name.heightFor(rect.width());
        m_nameBox = QRect(rect.x(), y, rect.width(), nameH);
        m_sectionBox = QRect(rect.x(), y + nameH + kNameGap, rect.width(), m_section.heightFor(rect.width()));
    }
    QRect geometry() const override { return m_rect; }
    QRect nameBox() const { return m_nameBox; }

    void paint(QPainter& p, const QWidget* host)
    {
        m_name.paint(p, host, m_nameBox, Qt::AlignLeft | Qt::AlignTop);
        if (m_hasSection)
            m_section.paint(p, host, m_sectionBox, Qt::AlignLeft | Qt::AlignTop);
    }

private:
    Text m_name;
    Text m_section;
    bool m_hasSection;
    QRect m_rect;
    QRect m_nameBox;
    QRect m_sectionBox;
};

// The portion, on one line centred in a fixed width, in the middle of the line's height.
class IntakeLine::Grams final : public QLayoutItem
{
public:
    Grams()
        : m_text(QString(), hudTheme().text.bodyMedium, QColor::fromRgba(hudTheme().text.bodyMedium.color))
    {
        m_text.block.setMaxLines(1);
    }

    Text& text() { return m_text; }
    const Text& text() const { return m_text; }

    QSize sizeHint() const override
    {
        return QSize(kGramsWidth, m_text.heightFor(std::min(m_text.hintWidth(), kGramsWidth)));
    }
    QSize minimumSize() const override { return QSize(kGramsWidth, m_text.leastHeight()); }
    QSize maximumSize() const override { return QSize(kGramsWidth, QLAYOUTSIZE_MAX); }
    Qt::Orientations expandingDirections() const override { return {}; }
    bool isEmpty() const override { return false; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return m_text.heightFor(std::min(width, kGramsWidth)); }
    void setGeometry(const QRect& rect) override
    {
        m_rect = rect;
        const int w = std::min(rect.width(), kGramsWidth);
        const int h = std::min(rect.height(), heightForWidth(w));
        m_box = QRect(rect.x() + (rect.width() - w) / 2, rect.y() + (rect.height() - h) / 2, w, h);
    }
    QRect geometry() const override { return m_rect; }
    QRect box() const { return m_box; }

    void paint(QPainter& p, const QWidget* host) { m_text.paint(p, host, m_box, Qt::AlignCenter); }

private:
    Text m_text;
    QRect m_rect;
    QRect m_box;
};

// The place of a control: as a made control's layout item once it is made, else the shape such an item has.
class IntakeLine::Slot final : public QLayoutItem
{
public:
    Slot(const IntakeLine* line, bool isCheck)
        : m_line(line)
        , m_isCheck(isCheck)
    {}

    void take(QWidget* control)
    {
        // Counted while hidden too, as the place was: a control made in a shown line waits for show().
        QSizePolicy policy = control->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        control->setSizePolicy(policy);
        m_item = std::make_unique<QWidgetItem>(control);
        m_item->setAlignment(Qt::AlignVCenter);
        if (m_rect.isValid())
            m_item->setGeometry(m_rect);
    }
    IntakeShapes::Shape shape() const
    {
        if (m_item)
            return {m_item->sizeHint(), m_item->minimumSize(), m_item->maximumSize(), m_item->expandingDirections(),
                    true};
        if (!m_isCheck)
            return m_line->m_shapes->step;
        // A tick state no made line has shown yet stands as the other one does.
        const IntakeShapes::Shape& own = m_line->m_shapes->check[m_line->m_on ? 1 : 0];
        return own.known ? own : m_line->m_shapes->check[m_line->m_on ? 0 : 1];
    }

    QSize sizeHint() const override { return m_item ? m_item->sizeHint() : shape().hint; }
    QSize minimumSize() const override { return m_item ? m_item->minimumSize() : shape().least; }
    QSize maximumSize() const override { return m_item ? m_item->maximumSize() : shape().most; }
    Qt::Orientations expandingDirections() const override
    {
        return m_item ? m_item->expandingDirections() : shape().expanding;
    }
    bool hasHeightForWidth() const override { return m_item && m_item->hasHeightForWidth(); }
    int heightForWidth(int width) const override { return m_item ? m_item->heightForWidth(width) : -1; }
    bool isEmpty() const override { return m_item ? m_item->isEmpty() : false; }
    void setGeometry(const QRect& rect) override
    {
        m_rect = rect;
        if (m_item)
            m_item->setGeometry(rect);
    }
    QRect geometry() const override { return m_rect; }
    // The control, so that the keyboard order and the layout's own bookkeeping find it.
    QWidget* widget() const override { return m_item ? m_item->widget() : nullptr; }
    void invalidate() override
    {
        if (m_item)
            m_item->invalidate();
    }

private:
    const IntakeLine* m_line;
    bool m_isCheck;
    std::unique_ptr<QWidgetItem> m_item;
    QRect m_rect;
};

// The tick and a 10 g step as Qt's own controls (the same class to the style sheet and to a screen reader), whose
// look can also be asked for to paint them in a line not made yet.
class IntakeLine::Check final : public QCheckBox
{
public:
    using QCheckBox::QCheckBox;
    using QCheckBox::initStyleOption;
};

class IntakeLine::Step final : public QToolButton
{
public:
    // A small round button with its icon, as the kit's icon buttons are.
    Step(const QString& iconName, QWidget* parent)
        : QToolButton(parent)
    {
        setIcon(::icon(iconName, QColor::fromRgba(hudTheme().palette.onSurface), 22));
        setIconSize(QSize(18, 18));
        setCursor(Qt::PointingHandCursor);
        setAutoRaise(true);
    }
    using QToolButton::initStyleOption;
};

namespace {

// Where a control stands in its place, as its layout item (aligned in the middle of the height) puts it.
QRect controlIn(const QRect& place, const IntakeShapes::Shape& shape)
{
    QSize s = place.size().boundedTo(shape.most);
    s.setHeight(std::min(s.height(), shape.hint.height()));
    int x = place.x() + (place.width() - s.width()) / 2;
    int y = place.y() + (place.height() - s.height()) / 2;
    if (x < 0) {
        s.rwidth() += x;
        x = 0;
    }
    if (y < 0) {
        s.rheight() += y;
        y = 0;
    }
    return QRect(x, y, s.width(), s.height());
}

// A model control's look in another line's state: neither hovered, pressed nor focused, enabled as asked.
void asPainted(QStyleOption& opt, const QRect& box, bool enabled, const QWidget* line)
{
    opt.rect = QRect(QPoint(0, 0), box.size());
    opt.state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver | QStyle::State_Sunken);
    opt.state |= QStyle::State_Raised;
    if (enabled != bool(opt.state & QStyle::State_Enabled)) {
        opt.state.setFlag(QStyle::State_Enabled, enabled);
        opt.palette.setCurrentColorGroup(enabled ? line->palette().currentColorGroup() : QPalette::Disabled);
    }
    opt.styleObject = nullptr;
}

// The painter as a control's own paint event begins it: its pen, background and font, clipped to its box.
void beginAs(QPainter& p, const QWidget* model, const QStyleOption& opt, const QRect& box)
{
    p.save();
    p.translate(box.topLeft());
    p.setClipRect(opt.rect, Qt::IntersectClip);
    p.setPen(QPen(opt.palette.brush(model->foregroundRole()), 1));
    p.setBackground(opt.palette.brush(model->backgroundRole()));
    p.setBrush(Qt::NoBrush);
    p.setFont(model->font());
}

} // namespace

IntakeLine::IntakeLine(const QString& name, const QString& section, std::shared_ptr<const IntakeShapes> shapes,
                       QWidget* parent)
    : QWidget(parent)
    , m_shapes(std::move(shapes))
{
    setObjectName(QStringLiteral("row"));
    auto* h = new QHBoxLayout(this);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(4);
    m_checkSlot = new Slot(this, true);
    h->addItem(m_checkSlot);
    m_names = new Names(name, section);
    m_names->resolve(this, m_shapes->fonts);
    h->addItem(m_names);
    h->setStretch(1, 1);
    m_minusSlot = new Slot(this, false);
    h->addItem(m_minusSlot);
    m_grams = new Grams;
    m_grams->text().resolve(this, m_shapes->fonts);
    h->addItem(m_grams);
    m_plusSlot = new Slot(this, false);
    h->addItem(m_plusSlot);
}

bool IntakeLine::make()
{
    if (m_check)
        return false;
    const IntakeShapes::Shape before[] = {m_checkSlot->shape(), m_minusSlot->shape(), m_plusSlot->shape()};
    m_check = new Check(this);
    m_check->setChecked(m_on);
    m_minus = new Step(QStringLiteral("remove"), this);
    m_minus->setObjectName(QStringLiteral("minus"));
    m_minus->setEnabled(m_canStepDown);
    m_plus = new Step(QStringLiteral("add"), this);
    m_plus->setObjectName(QStringLiteral("plus"));
    m_checkSlot->take(m_check);
    m_minusSlot->take(m_minus);
    m_plusSlot->take(m_plus);
    const IntakeShapes::Shape after[] = {m_checkSlot->shape(), m_minusSlot->shape(), m_plusSlot->shape()};
    for (size_t i = 0; i < std::size(after); ++i)
        if (!before[i].known || after[i].hint != before[i].hint || after[i].least != before[i].least ||
            after[i].most != before[i].most || after[i].expanding != before[i].expanding) {
            layout()->invalidate();
            break;
        }
    if (isVisible())
        for (QWidget* control :
             {static_cast<QWidget*>(m_check), static_cast<QWidget*>(m_minus), static_cast<QWidget*>(m_plus)})
            control->show();
    return true;
}

void IntakeLine::shapesInto(IntakeShapes& shapes) const
{
    if (!m_check)
        return;
    shapes.check[m_on ? 1 : 0] = m_checkSlot->shape();
    shapes.step = m_minusSlot->shape();
}

IntakeLine::~IntakeLine() = default;

QCheckBox* IntakeLine::check() const
{
    return m_check;
}

QToolButton* IntakeLine::minus() const
{
    return m_minus;
}

QToolButton* IntakeLine::plus() const
{
    return m_plus;
}

void IntakeLine::setState(bool on, double grams, bool canStepDown)
{
    if (!m_check && (on != m_on || canStepDown != m_canStepDown)) {
        // Not made, the painted tick and step show the state.
        update(m_checkSlot->geometry());
        update(m_minusSlot->geometry());
    }
    if (on != m_on && !m_check) {
        // Not made, the tick's place follows its state.
        m_on = on;
        layout()->invalidate();
    }
    m_on = on;
    m_canStepDown = canStepDown;
    if (m_check)
        m_check->setChecked(on);
    Text& name = m_names->name();
    const QColor colour = QColor::fromRgba(on ? hudTheme().palette.onSurface : hudTheme().palette.muted);
    if (name.struck != !on) {
        const QSize hint = m_names->sizeHint();
        const QSize least = m_names->minimumSize();
        const int height = m_names->heightForWidth(m_names->geometry().width());
        name.struck = !on;
        name.resolve(this, m_shapes->fonts);
        // A line struck through keeps its size, as a rule: then only its own place is painted again.
        if (m_names->sizeHint() != hint || m_names->minimumSize() != least ||
            m_names->heightForWidth(m_names->geometry().width()) != height) {
            layout()->invalidate();
            updateGeometry();
        }
    }
    name.color = colour;
    update(m_names->nameBox());
    if (m_minus)
        m_minus->setEnabled(canStepDown);
    const QString text = fmtNum(grams, 0) + QStringLiteral(" g");
    if (text != m_grams->text().block.text()) {
        // One line in a fixed width whatever the figure: no layout to ask again.
        m_grams->text().block.setText(text);
        update(m_grams->box());
    }
}

QString IntakeLine::name() const
{
    return m_names->name().block.text();
}

QString IntakeLine::gramsText() const
{
    return m_grams->text().block.text();
}

QString IntakeLine::a11yText() const
{
    QStringList parts{name()};
    if (const Text* section = m_names->section())
        parts << section->block.text();
    parts << gramsText();
    parts.removeAll(QString());
    return parts.join(QStringLiteral(", "));
}

void IntakeLine::paintControls(QPainter& p) const
{
    const IntakeLine* model = m_shapes->model.data();
    if (!model || !model->m_check)
        return;
    const QRect check = controlIn(m_checkSlot->geometry(), m_checkSlot->shape());
    if (!check.isEmpty()) {
        QStyleOptionButton opt;
        model->m_check->initStyleOption(&opt);
        asPainted(opt, check, isEnabled(), this);
        opt.state &= ~(QStyle::State_On | QStyle::State_Off | QStyle::State_NoChange);
        opt.state |= m_on ? QStyle::State_On : QStyle::State_Off;
        beginAs(p, model->m_check, opt, check);
        model->m_check->style()->drawControl(QStyle::CE_CheckBox, &opt, &p, model->m_check);
        p.restore();
    }
    const auto step = [&](const Slot* slot, const Step* modelStep, bool enabled) {
        const QRect box = controlIn(slot->geometry(), slot->shape());
        if (box.isEmpty())
            return;
        QStyleOptionToolButton opt;
        modelStep->initStyleOption(&opt);
        asPainted(opt, box, enabled, this);
        opt.state &= ~QStyle::State_On;
        opt.activeSubControls = QStyle::SC_None;
        beginAs(p, modelStep, opt, box);
        modelStep->style()->drawComplexControl(QStyle::CC_ToolButton, &opt, &p, modelStep);
        p.restore();
    };
    step(m_minusSlot, model->m_minus, isEnabled() && m_canStepDown);
    step(m_plusSlot, model->m_plus, isEnabled());
}

void IntakeLine::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (!m_check)
        paintControls(p);
    m_names->paint(p, this);
    m_grams->paint(p, this);
}

void IntakeLine::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::FontChange) {
        m_names->resolve(this, m_shapes->fonts);
        m_grams->text().resolve(this, m_shapes->fonts);
        layout()->invalidate();
    }
    if (event->type() == QEvent::ActivationChange && !m_check)
        update(); // the painted controls take the window's colours as made ones do
    QWidget::changeEvent(event);
}

void IntakeLine::enterEvent(QEnterEvent* event)
{
    QWidget::enterEvent(event);
    if (!m_check && m_wanted)
        m_wanted();
}

// ---------------------------------------------------------------------------------------------------------

IntakeRows::IntakeRows(std::function<void(int, IntakeLine*)> made, QWidget* parent)
    : QWidget(parent)
    , m_made(std::move(made))
    , m_column(new QVBoxLayout(this))
{
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
}

IntakeRows::~IntakeRows() = default;

IntakeLine* IntakeRows::addLine(const QString& name, const QString& section, bool on)
{
    auto* line = new IntakeLine(name, section, m_shapes, this);
    line->setState(on, 0, true);
    const int index = int(m_lines.size());
    m_lines << line;
    m_column->addWidget(line);
    line->setWanted([this, index] { makeLine(index); });
    // The first line of each tick state is made at once: its controls are what the others keep places for.
    if (!m_shapes->check[on ? 1 : 0].known) {
        makeLine(index);
        line->ensurePolished();
        line->shapesInto(*m_shapes);
        if (!m_shapes->model)
            m_shapes->model = line;
    }
    return line;
}

void IntakeRows::addWidget(QWidget* widget)
{
    m_column->addWidget(widget);
}

void IntakeRows::makeLine(int index)
{
    IntakeLine* line = m_lines.value(index);
    if (line && line->make() && m_made)
        m_made(index, line);
}

void IntakeRows::makeAll()
{
    m_steps.clear();
    for (int i = 0; i < m_lines.size(); ++i)
        makeLine(i);
}

bool IntakeRows::allMade() const
{
    return std::all_of(m_lines.cbegin(), m_lines.cend(), [](const IntakeLine* line) { return line->isMade(); });
}

void IntakeRows::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // The rest from the next turn on, in order, a few at a time.
    for (int i = 0; i < m_lines.size(); ++i)
        if (!m_lines[i]->isMade())
            m_steps.add([this, i] { makeLine(i); });
}
