#include "widgets/KitManners.h"

#include <QAbstractItemView>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

namespace {

// The control a widget belongs to, when a wheel over it would change a value: the widget itself or one of its
// parents within the same window (a spin box's text field is a child of the spin box). A scroll bar is a slider
// that scrolls, not a value.
QWidget* valueControl(QWidget* widget)
{
    for (QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w) ||
            (qobject_cast<QAbstractSlider*>(w) && !qobject_cast<QScrollBar*>(w)))
            return w;
        if (w->isWindow())
            break;
    }
    return nullptr;
}

// A drop-down's list, shown as a window of its own over its drop-down.
QComboBox* popupOwner(QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    if (!w || !w->isWindow() || !w->inherits("QComboBoxPrivateContainer"))
        return nullptr;
    return qobject_cast<QComboBox*>(w->parentWidget());
}

class Manners final : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::Polish:
            polish(watched);
            break;
        case QEvent::Show:
            if (QComboBox* owner = popupOwner(watched))
                fitPopup(static_cast<QWidget*>(watched), owner);
            else if (auto* area = qobject_cast<QScrollArea*>(watched); area && area->widget())
                area->widget()->setAutoFillBackground(false);
            break;
        case QEvent::Wheel:
            return passWheelOn(watched, static_cast<QWheelEvent*>(event));
        default:
            break;
        }
        return false;
    }

private:
    static void polish(QObject* watched)
    {
        auto* w = qobject_cast<QWidget*>(watched);
        if (!w)
            return;
        // A wheel gives the focus to a control whose policy asks for it, and a focused control takes the wheel:
        // the first turn of the wheel over a drop-down would already pick another item.
        if (valueControl(w) == w && w->focusPolicy() == Qt::WheelFocus)
            w->setFocusPolicy(Qt::StrongFocus);
        if (auto* combo = qobject_cast<QComboBox*>(w))
            combo->setMaxVisibleItems(kit::maxVisibleItems);
    }

    // The style sizes a drop-down's list before the list has its own look (its rows are taller then), which
    // cuts the last row short. Once shown, the list is made as tall as its rows, up to ten of them.
    static void fitPopup(QWidget* container, QComboBox* combo)
    {
        QAbstractItemView* view = combo->view();
        if (!view || !view->model())
            return;
        const int rows = std::min(combo->count(), kit::maxVisibleItems);
        int content = 0;
        for (int i = 0; i < rows; ++i)
            content += view->sizeHintForRow(i);
        if (content <= 0)
            return;
        // Twice: a list that scrolls gains arrows above and below it, which take of the height given.
        for (int round = 0; round < 2; ++round) {
            const int missing = content - view->viewport()->height();
            if (missing == 0)
                return;
            QRect geometry = container->geometry();
            int wanted = geometry.height() + missing;
            if (const QScreen* screen = container->screen()) {
                const QRect room = screen->availableGeometry();
                wanted = std::min(wanted, room.height());
                if (geometry.top() + wanted > room.bottom() + 1)
                    geometry.moveTop(std::max(room.top(), room.bottom() + 1 - wanted));
            }
            if (wanted == geometry.height())
                return;
            geometry.setHeight(wanted);
            container->setGeometry(geometry);
            if (QLayout* layout = container->layout())
                layout->activate();
        }
    }

    // An unfocused control passes the wheel on, as if it had not taken it: to each parent in turn until one
    // takes it (the scroll area of the page) or the window is reached.
    static bool passWheelOn(QObject* watched, QWheelEvent* event)
    {
        auto* w = qobject_cast<QWidget*>(watched);
        QWidget* control = w ? valueControl(w) : nullptr;
        if (!control || control->hasFocus() || control->isWindow())
            return false;
        for (QWidget* parent = control->parentWidget(); parent; parent = parent->parentWidget()) {
            QWheelEvent passed(parent->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                               event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                               event->phase(), event->inverted(), event->source());
            passed.ignore();
            QCoreApplication::sendEvent(parent, &passed);
            if (passed.isAccepted() || parent->isWindow())
                break;
        }
        // Taken here, so the toolkit does not hand the same wheel to the parents a second time.
        event->accept();
        return true;
    }
};

QPointer<Manners> g_manners;

} // namespace

namespace kit {

void installManners()
{
    if (g_manners || !qApp)
        return;
    g_manners = new Manners(qApp);
    qApp->installEventFilter(g_manners);
}

} // namespace kit
