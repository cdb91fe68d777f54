/*
 * Provides the two placeholder views for loading and for failure. RetryView does no loading
 * itself: it passes its button's click on as a signal, and has no wording until setTexts() is
 * called.
 */
#include "widgets/LoadStates.h"

#include "widgets/Icons.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QPushButton>
#include <QVBoxLayout>

LoadingView::LoadingView(QColor color, QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new Spinner(36, 4, color, this), 0, Qt::AlignCenter);
}

RetryView::RetryView(QWidget* parent)
    : QWidget(parent)
    , m_text(new TextLabel(QString(), hudTheme().text.bodyLarge, this))
    , m_button(new QPushButton(this))
{
    auto* layout = new QVBoxLayout(this);
    // Spare height is shared 1 to 2 with the stretch at the end: of 90 pixels, 30 go above and 60
    // below, so the message sits above the middle.
    layout->addStretch(1);
    m_text->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_text->setMaximumWidth(560);
    layout->addWidget(m_text, 0, Qt::AlignHCenter);
    m_button->setObjectName(QStringLiteral("retry"));
    m_button->setCursor(Qt::PointingHandCursor);
    m_button->setIcon(icon(QStringLiteral("refresh"), QColor::fromRgba(hudTheme().palette.onAccent), 20));
    layout->addWidget(m_button, 0, Qt::AlignCenter);
    layout->addStretch(2);
    connect(m_button, &QPushButton::clicked, this, &RetryView::retry);
}

void RetryView::setTexts(const QString& reason, const QString& button)
{
    m_text->setText(reason);
    m_button->setText(button);
}
