/*
 * Stacks an icon, a title and a note in a column and sets both texts again whenever the language
 * changes.
 */
#include "screens/PlaceholderScreen.h"

#include "i18n/I18n.h"
#include "widgets/Icons.h"
#include "widgets/Theme.h"

#include <QLabel>
#include <QVBoxLayout>

PlaceholderScreen::PlaceholderScreen(QString iconName, QString title, QWidget* parent)
    : QWidget(parent)
    , m_title(std::move(title))
    , m_titleLabel(new QLabel(this))
    , m_note(new QLabel(this))
{
    auto* layout = new QVBoxLayout(this);
    // One part of the spare height goes above and two below, so the block sits higher than the
    // middle: of 300 spare pixels, 100 are above it.
    layout->addStretch(1);
    auto* iconLabel = new QLabel(this);
    iconLabel->setPixmap(iconPixmap(iconName, QColor(0xFF34D399u), 48, devicePixelRatioF()));
    iconLabel->setAlignment(Qt::AlignCenter);
    layout->addWidget(iconLabel);
    m_titleLabel->setAlignment(Qt::AlignCenter);
    setTextStyle(m_titleLabel, hudTheme().text.titleLarge);
    m_titleLabel->setTextFormat(Qt::PlainText);
    layout->addWidget(m_titleLabel);
    m_note->setAlignment(Qt::AlignCenter);
    setTextStyle(m_note, hudTheme().text.bodyMedium, QColor(hudTheme().palette.muted));
    layout->addWidget(m_note);
    layout->addStretch(2);
    retranslate();
    connect(&AppLang::instance(), &AppLang::changed, this, &PlaceholderScreen::retranslate);
}

void PlaceholderScreen::retranslate()
{
    // m_title keeps the untranslated text, so each language change starts from the source and not
    // from an earlier translation.
    m_titleLabel->setText(t(m_title));
    m_note->setText(t("Coming soon"));
}
