/*
 * Shows a message strip whose wording comes from callables instead of stored strings. present()
 * stores them and calls retranslate(), which asks them for the current text and then lets
 * arrange() choose the row for the action; a language change takes the same path, and a resize
 * only the last step. dismiss() empties the callables and hides the strip.
 */
#include "widgets/LastingNotice.h"

#include "i18n/I18n.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>

LastingNotice::LastingNotice(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("lastingNotice"));
    m_grid = new QGridLayout(this);
    m_grid->setContentsMargins(16, 8, 8, 8);
    m_grid->setHorizontalSpacing(10);
    m_grid->setVerticalSpacing(0);
    m_icon = new QLabel(this);
    m_text = new TextLabel(QString(), hudTheme().text.bodyMedium, this);
    m_text->setObjectName(QStringLiteral("text"));
    m_action = new QPushButton(this);
    m_action->setObjectName(QStringLiteral("action"));
    setHudRole(m_action, HudRole::Text);
    m_close = new QPushButton(QStringLiteral("✕"), this);
    m_close->setObjectName(QStringLiteral("dismissMessage"));
    setHudRole(m_close, HudRole::Text);
    m_grid->addWidget(m_icon, 0, 0, Qt::AlignVCenter);
    m_grid->addWidget(m_text, 0, 1, Qt::AlignVCenter);
    m_grid->addWidget(m_action, 0, 2, Qt::AlignVCenter);
    m_grid->addWidget(m_close, 0, 3, Qt::AlignVCenter);
    m_grid->setColumnStretch(1, 1);

    connect(m_action, &QPushButton::clicked, this, [this] {
        // Taken out first: the action may show another notice in this one's place.
        const std::function<void()> run = std::exchange(m_run, {});
        dismiss();
        if (run)
            run();
    });
    connect(m_close, &QPushButton::clicked, this, &LastingNotice::dismiss);
    connect(&AppLang::instance(), &AppLang::changed, this, &LastingNotice::retranslate);
    hide();
}

void LastingNotice::present(std::function<QString()> text, std::function<QString()> actionLabel,
                            std::function<void()> action)
{
    m_textOf = std::move(text);
    m_labelOf = std::move(actionLabel);
    m_run = std::move(action);
    retranslate();
    show();
}

void LastingNotice::dismiss()
{
    // Releases whatever the callables captured. A language change while the strip is hidden then
    // finds them empty and sets empty texts.
    m_textOf = {};
    m_labelOf = {};
    m_run = {};
    hide();
}

QString LastingNotice::text() const
{
    // Asks about the strip's own hidden state relative to its parent, so the text is reported even
    // while the parent itself is not on screen.
    return isVisibleTo(parentWidget()) ? m_text->text() : QString();
}

void LastingNotice::retranslate()
{
    m_icon->setPixmap(iconPixmap(QStringLiteral("info"), QColor(hud::Accent), 20, devicePixelRatioF()));
    m_text->setText(m_textOf ? m_textOf() : QString());
    const QString label = m_labelOf ? m_labelOf() : QString();
    m_action->setText(label);
    // An empty label means a notice without an action. This must come before arrange(), which
    // reads the button's hidden state.
    m_action->setVisible(!label.isEmpty());
    m_close->setToolTip(t("Close"));
    m_close->setAccessibleName(m_close->toolTip());
    arrange();
}

void LastingNotice::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    arrange();
}

void LastingNotice::arrange()
{
    // The width one row needs: with hints of 20, 300, 80 and 40, the sum is 16 + 20 + 300 + 80 +
    // 40 + 30 + 8 = 494, so at 493 the action moves below.
    const QMargins m = m_grid->contentsMargins();
    const int beside = m.left() + m_icon->sizeHint().width() + m_text->sizeHint().width() +
                       m_action->sizeHint().width() + m_close->sizeHint().width() + 3 * m_grid->horizontalSpacing() +
                       m.right();
    const bool oneRow = m_action->isHidden() || width() >= beside;
    if (oneRow == m_oneRow)
        return;
    m_oneRow = oneRow;
    // Only takes the button out of its cell; it stays a child of the strip and keeps its
    // connections.
    m_grid->removeWidget(m_action);
    if (oneRow)
        m_grid->addWidget(m_action, 0, 2, Qt::AlignVCenter);
    else
        m_grid->addWidget(m_action, 1, 1, 1, 2, Qt::AlignRight | Qt::AlignVCenter);
}

void LastingNotice::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QColor line(hud::Accent);
    QColor fill = line;
    fill.setAlphaF(0.14f);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, 0, width(), 1), line);
}
