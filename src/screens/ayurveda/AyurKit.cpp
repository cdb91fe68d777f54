/*
 * Holds the parts the Ayurveda screens share: the source of the document, text and panel builders,
 * chips, rows and cards that draw their own content, the bases for tabs and pages, and helpers for
 * time and messages. A new document set on AyurSource makes each tab rebuild, while a page takes
 * it over only if it can still show its subject. The buttons and cards here lay out text and icon
 * items instead of child labels, so they pass change events on to the items and paint them
 * themselves. Failed saves are reported through the page host of the context.
 */
#include "screens/ayurveda/AyurKit.h"

#include "context/AppContext.h"
#include "engine/ayurveda/AyurvedaDisplay.h"
#include "i18n/I18n.h"
#include "platform/Clock.h"
#include "widgets/Access.h"
#include "widgets/BoxDecoration.h"
#include "widgets/ClickArea.h"
#include "widgets/Common.h"
#include "widgets/DecoratedBox.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace ayurui {

void AyurSource::setDoc(Ayurveda::Ptr doc)
{
    // Setting the same document again is no change, which spares the listening tabs and pages a
    // rebuild.
    if (doc == m_doc)
        return;
    m_doc = std::move(doc);
    Q_EMIT changed();
}

// --- pages and slots ----------------------------------------------------------------------------------------

Slot::Slot(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Starts hidden, as set() leaves it for null content: an empty slot takes no room in the
    // layout around it.
    hide();
}

void Slot::set(QWidget* content)
{
    // The old content is hidden at once but deleted only when control is back in the event loop,
    // because the call may come from a signal of a widget inside it. The slot looks after what it
    // is given, so callers must not delete it themselves.
    if (m_content) {
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = content;
    if (content)
        layout()->addWidget(content);
    setVisible(content != nullptr);
}

// --- texts and panels ---------------------------------------------------------------------------------------

TextLabel* styled(const QString& s, HudTextStyle style, const QColor& color, int weight, QWidget* parent)
{
    // A weight of 0 keeps the weight of the style, as bodyText() and smallText() ask; boldText()
    // passes 700. The style is a copy, so the theme is not changed.
    if (weight > 0)
        style.weight = weight;
    auto* l = new TextLabel(s, style, parent);
    // An invalid colour means that the label keeps the one it was made with.
    if (color.isValid())
        l->setColor(color);
    return l;
}

TextLabel* bodyText(const QString& s, QWidget* parent)
{
    return styled(s, hudTheme().text.bodyMedium, QColor(), 0, parent);
}

TextLabel* smallText(const QString& s, const QColor& color, QWidget* parent)
{
    return styled(s, hudTheme().text.bodySmall, color, 0, parent);
}

TextLabel* boldText(const QString& s, const QColor& color, QWidget* parent)
{
    return styled(s, hudTheme().text.bodyMedium, color, 700, parent);
}

namespace {

DecoratedBox* amberPanel(qreal radius, QWidget* parent)
{
    auto* box = new DecoratedBox(parent);
    BoxDecoration d;
    d.fill = withAlpha(QColor(Amber), 0.10);
    d.radius = radius;
    box->setDecoration(d);
    return box;
}

} // namespace

QWidget* noteBox(const QString& s, QWidget* parent)
{
    DecoratedBox* box = amberPanel(10, parent);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(smallText(s, QColor(), box));
    return box;
}

QWidget* disclaimerBox(const Ayurveda& ay, QWidget* parent)
{
    DecoratedBox* box = amberPanel(12, parent);
    box->setObjectName(QStringLiteral("disclaimer"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(12, 10, 12, 10);
    layout->addWidget(smallText(QStringLiteral("⚠️ ") + ay.disclaimer(), QColor(), box));
    return box;
}

QWidget* bulletList(const QString& title, const Json* value, QWidget* parent)
{
    // Missing, not an array or empty: no box at all, so no title stands alone. stack() skips null
    // items, so the result can go straight into its list.
    if (!value || !value->is_array() || value->empty())
        return nullptr;
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(boldText(title, QColor(), box));
    for (const Json& e : *value)
        column->addWidget(bodyText(QStringLiteral("• ") + json::textForm(e), box));
    return box;
}

QWidget* stack(const QList<QWidget*>& items, int spacing, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    // Null items are passed over and leave no gap, so callers can list optional parts without
    // testing them.
    for (QWidget* w : items)
        if (w)
            column->addWidget(w);
    return box;
}

// --- chips and rows -----------------------------------------------------------------------------------------

namespace {

// What a button drawn by itself around a wrapping label has: it wraps, takes the focus and is named by its label.
void setButtonManners(QAbstractButton* button, const QString& label)
{
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // Tells the layout that the height depends on the width; otherwise a label that wraps in a
    // narrow column would not get the height for its extra lines.
    policy.setHeightForWidth(true);
    button->setSizePolicy(policy);
    button->setCursor(Qt::PointingHandCursor);
    button->setFocusPolicy(Qt::StrongFocus);
    // The text is set although the classes here paint their label items instead of it, so that the
    // button's own text agrees with what is drawn.
    button->setText(label);
    button->setAccessibleName(label);
}

} // namespace

WrapChip::WrapChip(const QString& label, bool checkable, QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(checkable);
    HudTextStyle style = hudTheme().text.bodyMedium;
    style.size = 13;
    style.weight = 600;
    // The label is a layout item and not a widget: the layout gives it its place, paintEvent()
    // draws it, and the mouse events stay with the button.
    m_label = m_items.text(label, style);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(14, 6, 14, 6);
    layout->addItem(m_label);
    setButtonManners(this, label);
    recolour();
}

void WrapChip::setLabel(const QString& label)
{
    // The label lives in three places, the button text, the accessible name and the drawn item,
    // and they must change together.
    setText(label);
    setAccessibleName(label);
    m_label->setText(label);
}

void WrapChip::changeEvent(QEvent* event)
{
    // The items are not widgets and get no events of their own, so changes are passed on to them
    // here, with the layout they stand in.
    m_items.changeEvent(event, layout());
    QAbstractButton::changeEvent(event);
}

// Qt calls this for setChecked(), but not while a click is being handled; nextCheckState() below
// covers the click. Both are needed to keep the label colour in step with the state.
void WrapChip::checkStateSet()
{
    QAbstractButton::checkStateSet();
    recolour();
}

void WrapChip::nextCheckState()
{
    QAbstractButton::nextCheckState();
    recolour();
}

void WrapChip::enterEvent(QEnterEvent* event)
{
    m_hover = true;
    update();
    QAbstractButton::enterEvent(event);
}

void WrapChip::leaveEvent(QEvent* event)
{
    m_hover = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void WrapChip::recolour()
{
    const HudPalette& p = hudTheme().palette;
    // The label item stores its colour, so it has to be set on each change of state, whereas
    // paintEvent() works out the fill and the border every time.
    m_label->setColor(isChecked() ? QColor::fromRgba(p.accent) : QColor::fromRgba(p.onSurface));
    update();
}

void WrapChip::paintEvent(QPaintEvent*)
{
    const HudPalette& p = hudTheme().palette;
    const QColor accent = QColor::fromRgba(p.accent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Moved in by half the pen width, so that the one pixel border is drawn whole inside the
    // widget.
    const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    // A chip of one line gets fully round ends and a taller one stops at 16: a height of 30 gives
    // 29 / 2 = 14.5, a height of 60 gives 16 instead of 29.5.
    const qreal radius = std::min<qreal>(16, r.height() / 2);
    QColor fill = QColor::fromRgba(p.chip);
    QColor border = QColor::fromRgba(p.outline);
    // Checked comes first, so hovering or focusing a checked chip does not weaken its border.
    if (isChecked()) {
        fill = alphaBlend(withAlpha(accent, 0.18), fill);
        border = withAlpha(accent, 0.7);
    } else if (m_hover || hasFocus()) {
        border = withAlpha(accent, 0.5);
    }
    painter.setPen(QPen(border, 1));
    painter.setBrush(fill);
    painter.drawRoundedRect(r, radius, radius);
    painter.setRenderHint(QPainter::Antialiasing, false);
    m_items.paint(painter);
}

MarkRow::MarkRow(Mark mark, const QString& label, const QColor& color, QWidget* parent)
    : QAbstractButton(parent)
    , m_mark(mark)
{
    // Both kinds of mark are plain checkable buttons. Nothing here unchecks the other rows of a
    // group, so a choice of one among several is up to the code that uses the rows.
    setCheckable(true);
    HudTextStyle style = hudTheme().text.bodyMedium;
    style.size = 13;
    style.weight = 400;
    m_label = m_items.text(label, style, color);
    auto* layout = new QHBoxLayout(this);
    // The left margin keeps the label clear of the mark that paintEvent() draws: the mark covers 6
    // to 24, which leaves a gap of 8 before 32.
    layout->setContentsMargins(32, 6, 4, 6);
    layout->addItem(m_label);
    setButtonManners(this, label);
}

void MarkRow::changeEvent(QEvent* event)
{
    m_items.changeEvent(event, layout());
    QAbstractButton::changeEvent(event);
}

void MarkRow::setLabel(const QString& label)
{
    setText(label);
    setAccessibleName(label);
    m_label->setText(label);
}

void MarkRow::paintEvent(QPaintEvent*)
{
    const HudPalette& p = hudTheme().palette;
    const QColor accent = QColor::fromRgba(p.accent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The mark stands level with the first line of the label.
    const int lineMiddle = m_label->geometry().top() + std::min(m_label->geometry().height(), 18) / 2;
    // At most 18 of the label's height counts. A wrapped label at 6 with a height of 40 gives a
    // middle of 6 + 18 / 2 = 15 and a mark from 6 to 24, and further lines do not move it down.
    const QRectF box(6, lineMiddle - 9, 18, 18);
    const bool on = isChecked();
    const QColor edge = on ? accent : (underMouse() || hasFocus() ? accent : QColor::fromRgba(p.muted));
    if (m_mark == Mark::Check) {
        painter.setPen(QPen(edge, 2));
        painter.setBrush(on ? accent : Qt::transparent);
        painter.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
        if (on) {
            QPainterPath tick;
            // The tick is placed relative to the box. With the box at 6, 6 it runs from 10.5, 15
            // down to 13.5, 19 and up to 20, 11.
            tick.moveTo(box.left() + 4.5, box.center().y());
            tick.lineTo(box.left() + 7.5, box.bottom() - 5);
            tick.lineTo(box.right() - 4, box.top() + 5);
            painter.setPen(QPen(QColor::fromRgba(p.onAccent), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            painter.setBrush(Qt::NoBrush);
            painter.drawPath(tick);
        }
    } else {
        painter.setPen(QPen(edge, 2));
        painter.setBrush(Qt::NoBrush);
        painter.drawEllipse(box.adjusted(1, 1, -1, -1));
        // The ring is drawn in both states, and the dot is added only when checked.
        if (on) {
            painter.setPen(Qt::NoPen);
            painter.setBrush(accent);
            painter.drawEllipse(box.center(), 4.5, 4.5);
        }
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
    m_items.paint(painter);
}

ToggleSwitch::ToggleSwitch(QWidget* parent)
    : QAbstractButton(parent)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ToggleSwitch::paintEvent(QPaintEvent*)
{
    const HudPalette& p = hudTheme().palette;
    const QColor accent = QColor::fromRgba(p.accent);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Set before anything is drawn, so that it fades the track and the knob alike.
    if (!isEnabled())
        painter.setOpacity(0.45);
    const QRectF track = QRectF(rect()).adjusted(1, 3, -1, -3);
    const bool on = isChecked();
    painter.setPen(QPen(on ? accent : QColor::fromRgba(p.muted), 1.5));
    painter.setBrush(on ? withAlpha(accent, 0.35) : QColor::fromRgba(p.raised));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob keeps 3 pixels from the track on all sides. In a widget of 50 by 30 the track spans
    // 1 to 49 and is 24 high, so the knob is 18 wide and starts at 4 when off and at 49 - 3 - 18 =
    // 28 when on.
    const qreal d = track.height() - 6;
    const qreal x = on ? track.right() - 3 - d : track.left() + 3;
    painter.setPen(Qt::NoPen);
    painter.setBrush(on ? accent : QColor::fromRgba(p.muted));
    painter.drawEllipse(QRectF(x, track.top() + 3, d, d));
}

RowCard::RowCard(const QString& title, const QString& subtitle, const QString& icon, QWidget* parent)
    : HudPanel(0.3, std::nullopt, parent)
{
    // The card is a panel and not a button, so the cursor, the focus, the button role and the
    // handling of mouse and keys are all added by this class.
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(14, 12, 10, 12);
    row->setSpacing(12);
    if (!icon.isEmpty())
        row->addItem(m_items.icon(iconPixmap(icon, QColor(Teal), 24, devicePixelRatioF()), QSize(24, 24)));
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    HudTextStyle bold = hudTheme().text.bodyMedium;
    bold.weight = 700;
    m_title = m_items.text(title, bold);
    m_subtitle = m_items.text(subtitle, hudTheme().text.bodySmall, QColor::fromRgba(hudTheme().palette.muted));
    // An empty subtitle is hidden, so it takes no line below the title.
    m_subtitle->setVisible(!subtitle.isEmpty());
    setAccessibleDescription(subtitle);
    texts->addItem(m_title);
    texts->addItem(m_subtitle);
    row->addLayout(texts, 1);
    row->addItem(m_items.icon(iconPixmap(QStringLiteral("chevron_right"), QColor::fromRgba(hudTheme().palette.muted),
                                         22, devicePixelRatioF()),
                              QSize(22, 22)));
    a11y::setRole(this, QAccessible::Button);
}

QString RowCard::a11yText() const
{
    // The title alone is given here, since the constructor already sets the subtitle as the
    // accessible description.
    return m_title->text();
}

void RowCard::paintEvent(QPaintEvent* event)
{
    // The panel paints its background first, and the items go on top of it.
    HudPanel::paintEvent(event);
    QPainter p(this);
    m_items.paint(p);
}

void RowCard::changeEvent(QEvent* event)
{
    m_items.changeEvent(event, layout());
    HudPanel::changeEvent(event);
}

void RowCard::mouseReleaseEvent(QMouseEvent* event)
{
    // The tap counts on release inside the card, so a press can be called off by dragging away.
    // The card is still used after the signal, so a handler must not delete it directly; content
    // replaced through Slot::set() is deleted later for this reason.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT tapped();
    HudPanel::mouseReleaseEvent(event);
}

void RowCard::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space) {
        Q_EMIT tapped();
        // A key that was used as a tap goes no further; the others are left to the panel.
        return;
    }
    HudPanel::keyPressEvent(event);
}

ExpandCard::ExpandCard(const QString& title, const QString& subtitle, QWidget* body, QWidget* parent)
    : HudPanel(0.3, std::nullopt, parent)
    , m_body(body)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(14, 10, 10, 12);
    column->setSpacing(8);
    // Only the head reacts to taps, so using the controls in the body does not fold the card.
    auto* head = new ClickArea(this);
    connect(head, &ClickArea::tapped, this, [this] { setExpanded(!isExpanded()); });
    head->setAccessibleName(title);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(boldText(title, QColor(), head));
    if (!subtitle.isEmpty())
        texts->addWidget(smallText(subtitle, QColor::fromRgba(hudTheme().palette.muted), head));
    row->addLayout(texts, 1);
    m_arrow = new QLabel(head);
    m_arrow->setFixedSize(22, 22);
    row->addWidget(m_arrow, 0, Qt::AlignVCenter);
    m_head = head;
    column->addWidget(head);
    // The card takes the body over as its child, so the body is deleted with it.
    body->setParent(this);
    column->addWidget(body);
    // Starts folded. It has to come last, because it uses the body, the head and the arrow.
    setExpanded(false);
}

bool ExpandCard::isExpanded() const
{
    // isHidden() tells whether the body itself was hidden. isVisible() would also be false while
    // the whole card is on a tab that is not showing, and the next tap would then go the wrong
    // way.
    return !m_body->isHidden();
}

void ExpandCard::setExpanded(bool expanded)
{
    m_body->setVisible(expanded);
    a11y::setExpanded(m_head, expanded);
    m_arrow->setPixmap(iconPixmap(expanded ? QStringLiteral("expand_less") : QStringLiteral("expand_more"),
                                  QColor::fromRgba(hudTheme().palette.muted), 22, devicePixelRatioF()));
}

// --- tabs and pages -----------------------------------------------------------------------------------------

AyurPage::AyurPage(AppContext& ctx, AyurSource* source, QWidget* parent)
    : Page(QString(), parent)
    , m_ctx(ctx)
    , m_source(source)
    , m_doc(source ? source->doc() : nullptr)
{
    // A page may be made without a source; it then has no document from here and rebuilds only on
    // a change of language.
    if (source)
        connect(source, &AyurSource::changed, this, [this] {
            // A new document is taken over only if the page can still show its subject from it.
            // Otherwise the page keeps the document it has and its content stays as it is.
            if (m_source && m_source->doc() && shows(*m_source->doc())) {
                m_doc = m_source->doc();
                rebuild();
            }
        });
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { rebuild(); });
}

AyurTab::AyurTab(AppContext& ctx, AyurSource& source, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_source(source)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(900, this);
    m_page->setLayoutAtOnce(true);
    layout->addWidget(m_page);
    // Unlike a page, a tab rebuilds on each new document without asking. The first rebuild() is
    // left to the derived constructor, since a virtual call from here would not reach the
    // override.
    connect(&source, &AyurSource::changed, this, [this] { rebuild(); });
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { rebuild(); });
}

// --- time ---------------------------------------------------------------------------------------------------

namespace {

QDateTime nowOf(const AppContext& ctx)
{
    // The clock of the context wins over the system time. The day and hour helpers below all read
    // the time here, so a clock set in the context governs them together.
    return ctx.clock ? ctx.clock->now() : QDateTime::currentDateTime();
}

} // namespace

QDate localToday(const AppContext& ctx)
{
    return nowOf(ctx).date();
}

QDate istToday(const AppContext& ctx)
{
    // The day is worked out by istDay() from the moment and not read off the local date as in
    // localToday(), so the two must not be swapped.
    return istDay(nowOf(ctx));
}

int localHour(const AppContext& ctx)
{
    return nowOf(ctx).time().hour();
}

// --- messages -----------------------------------------------------------------------------------------------

void toast(AppContext& ctx, const QString& message)
{
    if (ctx.pages)
        ctx.pages->showMessage(message);
}

void sayIfNotSaved(AppContext& ctx, bool saved)
{
    // A successful save is not mentioned, and without a page host there is nowhere to show the
    // failure.
    if (saved || !ctx.pages)
        return;
    const QString message = t("Could not save");
    // The message is not shown again while it is still up, so several failed saves in a row do not
    // restart it.
    if (ctx.pages->currentMessage() != message)
        ctx.pages->showMessage(message);
}

void watchSave(AppContext& ctx, QObject* context, QCoro::Task<bool> task, std::function<void()> saved)
{
    AppContext* app = &ctx; // lives for the process
    // The callback is tied to the context object and is skipped once that is gone. The function is
    // moved into it because the task may finish after this call has returned; it may be empty, and
    // it runs only after a successful save.
    QCoro::connect(std::move(task), context, [app, saved = std::move(saved)](bool ok) {
        sayIfNotSaved(*app, ok);
        if (ok && saved)
            saved();
    });
}

} // namespace ayurui
