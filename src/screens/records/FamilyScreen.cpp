/*
 * Loads the family answer, turns it into a board of cards and does both again when the language
 * changes. loadFamily parses the JSON only to reject an unreadable one. The page's builder then
 * parses the loaded JSON again and gives the view to boardFor, which stacks an optional alert
 * line, a personCard per person and a footer.
 */
#include "screens/records/FamilyScreen.h"

#include "api/Api.h"
#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "store/RecordsStore.h"
#include "widgets/HudPanel.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// The board reads the service directly: a refused session shows its message here and does not sign out.
QCoro::Task<Json> loadFamily(RecordsStore& records)
{
    Json answer = co_await records.svc().page(QStringLiteral("family"));
    // The parsed view is dropped here. Throwing carries the parser's own text to the load's
    // failure, while the builder could only answer nullptr for the same JSON, with no reason
    // attached.
    if (Result<records::FamilyView> read = records::familyView(answer); !read)
        throw ApiException(0, read.error());
    co_return answer;
}

// The card is made without a parent and joins the board through the PageList. The avatar has
// stretch 0 and stays at the top, so a long text column grows beside it without moving it.
QWidget* personCard(const records::FamilyPersonView& person)
{
    const HudTheme& theme = hudTheme();
    // The panel, glow and padding of the records page's sections.
    auto* card = new HudPanel(0.35);
    card->setObjectName(QStringLiteral("person"));
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(16, 14, 16, 16);
    row->setSpacing(16);
    row->addWidget(new FamilyAvatar(person.letter, QColor::fromRgba(person.color)), 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(4);
    HudTextStyle titleStyle = theme.text.titleMedium;
    titleStyle.weight = 700;
    auto* title = new TextLabel(person.title, titleStyle);
    title->setObjectName(QStringLiteral("title"));
    texts->addWidget(title);
    auto* lines = new TextLabel(person.lines.join(QLatin1Char('\n')), theme.text.bodySmall);
    lines->setObjectName(QStringLiteral("lines"));
    lines->setColor(QColor::fromRgba(theme.palette.muted));
    texts->addWidget(lines);
    row->addLayout(texts, 1);
    return card;
}

} // namespace

FamilyScreen::FamilyScreen(AppContext& ctx, QWidget* parent)
    : RemotePage(
          ctx, t("Family health"), [](RecordsStore& records) { return loadFamily(records); },
          [](const Json& data, RemoteCtl&) -> QWidget* {
              Result<records::FamilyView> read = records::familyView(data);
              return read ? boardFor(*read) : nullptr;
          },
          parent)
{
    setObjectName(QStringLiteral("family"));
    // The labels hold strings translated when they were built, so a new title alone would leave
    // the board in the old language.
    connect(&AppLang::instance(), &AppLang::changed, this, [this] {
        setTitle(t("Family health"));
        reload();
    });
}

QWidget* FamilyScreen::boardFor(const records::FamilyView& view)
{
    const HudTheme& theme = hudTheme();
    QList<QWidget*> items;
    // With no alert line nothing is added for it, so a view without alerts or people still gives a
    // board holding the footer.
    if (!view.alertLine.isEmpty()) {
        HudTextStyle bold = theme.text.bodyMedium;
        bold.weight = 700;
        auto* alert = new TextLabel(view.alertLine, bold);
        alert->setObjectName(QStringLiteral("alerts"));
        alert->setColor(QColor::fromRgba(0xFFFF4D6D));
        items << alert;
    }
    for (const records::FamilyPersonView& person : view.people)
        items << personCard(person);
    auto* footer = new TextLabel(t("Each member keeps their health in their own account — this board only reads it."),
                                 theme.text.bodySmall);
    footer->setObjectName(QStringLiteral("footer"));
    footer->setAlignment(Qt::AlignHCenter);
    footer->setColor(QColor::fromRgba(theme.palette.muted));
    items << footer;
    return new PageList(items, 12);
}

FamilyAvatar::FamilyAvatar(const QString& letter, const QColor& color, QWidget* parent)
    : QWidget(parent)
    , m_letter(letter)
    , m_color(color)
{
    // The fixed square is what makes the ellipse drawn over rect() a circle, 44 pixels across.
    setFixedSize(44, 44);
}

void FamilyAvatar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(m_color);
    p.drawEllipse(QRectF(rect()));
    QFont f = fontForText(hudTheme().text.titleMedium.font(), m_letter);
    p.setFont(f);
    // The disc was drawn with no pen, and text is drawn with the pen, so it has to be set before
    // the letter.
    p.setPen(Qt::white);
    p.drawText(rect(), Qt::AlignCenter, m_letter);
}
