/*
 * Builds a centred panel in a scroll area, with a title, a text, a button and a note, and fills
 * the texts in from retranslate() at the start and on each change of language. The button hands
 * over to openSignIn(), which opens the page and sees to the refresh of the records, so the card
 * keeps no sign-in state and does not hide itself.
 */
#include "screens/SignInCard.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/LoginScreen.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

SignInCard::SignInCard(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto* outerLayout = new QVBoxLayout(this);
    outerLayout->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    outerLayout->addWidget(scroll);

    // Made without a parent: the scroll area takes ownership in setWidget() below, once the
    // content is complete.
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("transparent"));
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(24, 24, 24, 24);
    auto* panel = new HudPanel(0.6);
    panel->setMaximumWidth(460);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(24, 24, 24, 24);
    col->setSpacing(12);

    auto* heart = new QLabel(panel);
    heart->setPixmap(iconPixmap(QStringLiteral("favorite"), QColor(0xFF34D399u), 48, devicePixelRatioF()));
    heart->setAlignment(Qt::AlignCenter);
    col->addWidget(heart);
    m_title = new TextLabel(QString(), panel);
    setTextStyle(m_title, hudTheme().text.titleLarge);
    m_title->setAlignment(Qt::AlignCenter);
    col->addWidget(m_title);
    m_body = new TextLabel(QString(), panel);
    m_body->setAlignment(Qt::AlignCenter);
    col->addWidget(m_body);
    m_button = new QPushButton(panel);
    m_button->setObjectName(QStringLiteral("primary"));
    m_button->setIcon(icon(QStringLiteral("login"), QColor(0xFF06130Fu), 20));
    m_button->setMinimumHeight(44);
    col->addWidget(m_button);
    m_note = new TextLabel(QString(), panel);
    setTextStyle(m_note, hudTheme().text.bodySmall);
    m_note->setAlignment(Qt::AlignCenter);
    col->addWidget(m_note);

    // The weight of 100 lets the panel fill a narrow window, while in a wide one it stops at 460
    // and the side stretches centre it. The vertical stretches of 1 and 2 place it above the
    // middle.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(panel, 100);
    row->addStretch(1);
    outer->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(2);
    scroll->setWidget(area);

    // The card passes itself as the starting point from which a page host is looked up when the
    // context has none.
    connect(m_button, &QPushButton::clicked, this, [this] { openSignIn(m_ctx, this); });
    connect(&AppLang::instance(), &AppLang::changed, this, &SignInCard::retranslate);
    retranslate();
}

void SignInCard::retranslate()
{
    m_title->setText(t("Your health records"));
    m_body->setText(t("Sign in with your VEXO account to see and update your vitals, medicines, symptoms, goals and "
                      "activity — the same records as the website, for you and your family."));
    m_button->setText(t("Sign in"));
    m_note->setText(t("Nutrition, foods and Ayurveda work without signing in — even offline."));
}
