/*
 * Builds a sheet as a child of its page host: the widget itself paints the scrim, and a decorated
 * panel at the bottom holds a handle above a scroll area with the caller's content. Resizing leads
 * to placePanel(), which measures the content and sets the panel's geometry. Closing goes through
 * finish(), which hides the sheet, tells the host and leaves deletion to the event loop.
 */
#include "widgets/BottomSheet.h"

#include "widgets/DecoratedBox.h"
#include "widgets/Internal.h"
#include "widgets/PageHost.h"
#include "widgets/Theme.h"

#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int sheetMaxWidth = 640;
constexpr int sheetRadius = 22;

// The handle drawn at the top of a sheet.
class SheetHandle final : public QWidget
{
public:
    explicit SheetHandle(QWidget* parent)
        : QWidget(parent)
    {
        setFixedHeight(16);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(withAlpha(QColor::fromRgba(hudTheme().palette.muted), 0.5));
        // Centred across the width; 6 above the 4-high bar leaves 6 below it in the fixed height
        // of 16.
        p.drawRoundedRect(QRectF((width() - 36) / 2.0, 6, 36, 4), 2, 2);
    }
};

} // namespace

BottomSheet::BottomSheet(QWidget* content, PageHost* host)
    : QWidget(host)
    , m_host(host)
    , m_content(content)
{
    const HudTheme& theme = hudTheme();
    m_panel = new DecoratedBox(this);
    BoxDecoration d;
    d.fill = QColor::fromRgba(theme.palette.surface);
    d.radius = sheetRadius;
    d.border = withAlpha(QColor::fromRgba(theme.palette.accent), 0.35);
    d.borderWidth = 1;
    d.shadows = {BoxShadow{QColor(0, 0, 0, 140), 24, 0, {}}};
    m_panel->setDecoration(d);
    setProperty("a11yScope", true);
    // Holds the focus while nothing in the sheet can take it, without being a tab stop of its own.
    m_panel->setFocusPolicy(Qt::ClickFocus);
    auto* column = new QVBoxLayout(m_panel);
    // The panel reaches one radius below the window so that only its top corners are rounded.
    column->setContentsMargins(1, 0, 1, sheetRadius);
    column->setSpacing(0);
    column->addWidget(new SheetHandle(m_panel));
    auto* scroll = new QScrollArea(m_panel);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* inner = new QWidget;
    auto* innerLayout = new QVBoxLayout(inner);
    innerLayout->setContentsMargins(20, 4, 20, 20);
    innerLayout->addWidget(content);
    scroll->setWidget(inner);
    // Must come after setWidget(), which turns background filling on and would hide the panel's
    // decoration behind the content.
    inner->setAutoFillBackground(false);
    m_scroll = scroll;
    column->addWidget(scroll);
}

void BottomSheet::finish(const QVariant& result)
{
    if (m_closing)
        return;
    // Set before anything else runs, so that a nested or repeated call returns early and closed is
    // emitted for one result at most.
    m_closing = true;
    hide();
    // The callback refers to the caller's result, so it may only run before finish() returns.
    m_host->sheetClosed(this, [this, &result] { Q_EMIT closed(result); });
    // Deferred because finish() can be called from the sheet's own mousePressEvent(), which is
    // still on the stack.
    deleteLater();
}

void BottomSheet::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0, 0, 0, 128));
}

void BottomSheet::mousePressEvent(QMouseEvent* event)
{
    if (!m_panel->geometry().contains(event->position().toPoint()))
        finish(QVariant());
}

void BottomSheet::resizeEvent(QResizeEvent*)
{
    placePanel();
}

void BottomSheet::placePanel()
{
    const int w = std::min(sheetMaxWidth, width());
    const int contentWidth = std::max(1, w - 2 - 40);
    // The sums mirror the constructor's margins and the handle's height. In a 1000x800 window,
    // content 300 high at width 598 wants 340, so the panel sits at (180, 460), 640 wide and 362
    // high.
    const int wanted = heightFor(m_content, contentWidth) + 16 + 4 + 20;
    // Content beyond nine tenths of the height scrolls.
    const int h = std::min(wanted, qRound(height() * 0.9));
    m_panel->setGeometry((width() - w) / 2, height() - h, w, h + sheetRadius);
}

namespace {

// The first text a reader would hear in a widget, in the order the widgets stand.
QString firstText(const QWidget* w)
{
    for (QObject* o : w->children()) {
        auto* c = qobject_cast<QWidget*>(o);
        // isHidden() rather than !isVisible(), so text is also found before the sheet is on
        // screen.
        if (!c || c->isHidden())
            continue;
        QString text = c->property("a11yText").toString();
        if (text.isEmpty())
            if (auto* label = qobject_cast<QLabel*>(c))
                text = label->text();
        if (!text.trimmed().isEmpty())
            return text;
        if (QString inner = firstText(c); !inner.isEmpty())
            return inner;
    }
    return {};
}

} // namespace

QString BottomSheet::title() const
{
    if (!m_title.isEmpty())
        return m_title;
    if (!m_content->accessibleName().isEmpty())
        return m_content->accessibleName();
    return firstText(m_content);
}

QWidget* BottomSheet::panel() const
{
    return m_panel;
}
