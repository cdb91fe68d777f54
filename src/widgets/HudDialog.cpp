/*
 * Draws a frameless dialog as a rounded panel and dims the window of its parent while it is shown.
 * Showing puts a scrim into that window and an event filter on it, which keeps the scrim at the
 * window's size and on top; hiding or destroying the dialog takes both away. Two helpers build a
 * heading with a scrolling body and fit the width to the window.
 */
#include "widgets/HudDialog.h"

#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPolygon>
#include <QRegion>
#include <QScrollArea>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// Dims the window behind a dialog. It takes no input of its own: the dialog is modal.
class Scrim final : public QWidget
{
public:
    explicit Scrim(QWidget* window)
        : QWidget(window)
    {
        setObjectName(QStringLiteral("dialogScrim"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.fillRect(rect(), QColor(0, 0, 0, 120));
    }
};

} // namespace

HudDialog::HudDialog(QWidget* parent)
    : QDialog(parent)
{
    setWindowFlag(Qt::FramelessWindowHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setProperty("hud", QStringLiteral("panel"));
}

HudDialog::~HudDialog()
{
    // A dialog destroyed while open is hidden by the base class, when this class's hideEvent no
    // longer runs.
    removeScrim();
}

void HudDialog::paintEvent(QPaintEvent*)
{
    const HudTheme& theme = hudTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Inset by half the pen's width, so the border lies within the window: on a width of 400 it
    // covers 0 to 1 and 399 to 400.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(QColor::fromRgba(theme.palette.accent), 0.35), 1));
    p.setBrush(QColor::fromRgba(theme.palette.surface));
    p.drawRoundedRect(box, theme.radii.dialog, theme.radii.dialog);
}

void HudDialog::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A see-through window needs a compositing window manager; where there is none, the corners outside the
    // rounding would show black. The window's own shape leaves them out everywhere.
    const qreal radius = hudTheme().radii.dialog;
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), radius, radius);
    setMask(QRegion(path.toFillPolygon().toPolygon()));
}

void HudDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
    if (!owner || owner == this || m_scrim)
        return;
    m_window = owner;
    m_scrim = new Scrim(owner);
    m_scrim->show();
    m_scrim->raise();
    // The filter goes on after the scrim is in place, so the scrim's own ChildAdded does not pass
    // through it.
    owner->installEventFilter(this);
}

void HudDialog::hideEvent(QHideEvent* event)
{
    removeScrim();
    QDialog::hideEvent(event);
}

bool HudDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && m_scrim) {
        if (event->type() == QEvent::Resize)
            m_scrim->setGeometry(m_window->rect());
        else if (event->type() == QEvent::ChildAdded)
            m_scrim->raise(); // a page opened meanwhile stays behind the scrim
    }
    return QDialog::eventFilter(watched, event);
}

// May run twice, as on hide and then on destruction: the cleared pointers make the second call do
// nothing, and let the next show build a new scrim.
void HudDialog::removeScrim()
{
    if (m_window)
        m_window->removeEventFilter(this);
    if (m_scrim) {
        m_scrim->hide();
        m_scrim->deleteLater();
    }
    m_scrim = nullptr;
    m_window = nullptr;
}

HudDialog::TitledFrame HudDialog::buildTitledFrame(const QString& title)
{
    TitledFrame frame{};
    frame.column = new QVBoxLayout(this);
    frame.column->setContentsMargins(24, 22, 24, 18);
    frame.column->setSpacing(14);
    frame.heading = new TextLabel(title, hudTheme().text.titleLarge, this);
    frame.heading->setMaxLines(3);
    frame.column->addWidget(frame.heading);

    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    frame.body = new QWidget;
    frame.bodyColumn = new QVBoxLayout(frame.body);
    frame.bodyColumn->setContentsMargins(0, 0, 4, 0);
    frame.bodyColumn->setSpacing(10);
    // The area takes ownership of the body and turns its automatic fill on, so the switch back has
    // to follow this call.
    scroll->setWidget(frame.body);
    // The area fills what it is given with the window colour; the dialog's surface must show through.
    frame.body->setAutoFillBackground(false);
    frame.column->addWidget(scroll, 1);
    return frame;
}

// Sets the width and returns a height limit, which is left for the caller to apply. A window of
// 400 by 700 gives a width of 368 and returns 652; one of 300 by 250 is held at the lower bounds,
// 280 and 240.
int HudDialog::fitWidthToWindow(const QWidget* parent)
{
    const QWidget* window = parent ? parent->window() : nullptr;
    const int maxW = window ? std::max(280, std::min(520, window->width() - 32)) : 520;
    resize(maxW, height());
    setMinimumWidth(std::min(280, maxW));
    return window ? std::max(240, window->height() - 48) : 720;
}
