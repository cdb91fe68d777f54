#include "widgets/ScrollPage.h"

#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

ScrollPage::ScrollPage(int maxWidth, QWidget* parent)
    : QWidget(parent)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setWidgetResizable(true);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    outer->addWidget(m_scroll);

    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("transparent"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(16, 14, 16, 32);
    row->addStretch(1);
    m_holder = new QWidget(area);
    m_holder->setMaximumWidth(maxWidth);
    m_holder->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* holderLayout = new QVBoxLayout(m_holder);
    holderLayout->setContentsMargins(0, 0, 0, 0);
    holderLayout->addStretch(1);
    row->addWidget(m_holder, 1000);
    row->addStretch(1);
    m_scroll->setWidget(area);
    area->setAutoFillBackground(false); // setWidget turns it on; the page's backdrop should show through
    clear();
}

bool ScrollPage::eventFilter(QObject* watched, QEvent* event)
{
    // A change in the column (cards filtered out, a sub-tab's rows filled in) reaches the scroll area one
    // posted event per level: the column, the holder, the area. Until the last one the column keeps its old
    // height and stretches or squeezes its rows to it. Here the whole chain is laid out at once.
    if (m_atOnce && watched == m_content && event->type() == QEvent::LayoutRequest && m_scroll->widget()) {
        relayout();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void ScrollPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // A page filled while hidden is shown with the area's size measured before it was filled (the holder's
    // change is only passed up once the holder lays itself out), so the column would get the viewport's
    // height for one round of events: anything that scrolls or measures right after showing would see it.
    if (m_atOnce)
        relayout();
}

void ScrollPage::relayout()
{
    if (!m_scroll->widget())
        return;
    // Each level is told that the one below changed, whether or not it had laid itself out yet.
    m_column->activate();
    m_content->updateGeometry();
    m_holder->layout()->activate();
    m_holder->updateGeometry();
    m_scroll->widget()->layout()->activate();
    // The scroll area sizes its widget anew on a layout request of its own.
    QEvent request(QEvent::LayoutRequest);
    QCoreApplication::sendEvent(m_scroll, &request);
}

void ScrollPage::add(QWidget* w)
{
    if (w)
        m_column->addWidget(w);
}

void ScrollPage::clear()
{
    auto* holderLayout = static_cast<QVBoxLayout*>(m_holder->layout());
    if (m_content) {
        // The widget whose signal asked for the rebuild may live in the old content.
        m_content->hide();
        m_content->deleteLater();
    }
    m_content = new QWidget(m_holder);
    m_content->installEventFilter(this);
    m_column = new QVBoxLayout(m_content);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(12);
    holderLayout->insertWidget(0, m_content);
}
