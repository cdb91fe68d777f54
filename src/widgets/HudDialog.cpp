#include "widgets/HudDialog.h"

#include "widgets/Theme.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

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
    removeScrim();
}

void HudDialog::paintEvent(QPaintEvent*)
{
    const HudTheme& theme = hudTheme();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    p.setPen(QPen(withAlpha(QColor::fromRgba(theme.palette.accent), 0.35), 1));
    p.setBrush(QColor::fromRgba(theme.palette.surface));
    p.drawRoundedRect(box, theme.radii.dialog, theme.radii.dialog);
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
