/*
 * Builds two cards of private links from the records summary: one for links that send activity in,
 * one for links that show records to others. Each constructor has the summary turned into link
 * rows and gives every row a menu whose handler receives the chosen key as a string. Copying and
 * opening are handled here through the page's context, while creating, importing, rotating and
 * revoking are posted through the page's act(). The dialog helpers post only when the form comes
 * back with an answer. Rows are built once, in the constructor, and no handler here alters them.
 */
#include "screens/records/LinkCards.h"

#include "context/AppContext.h"
#include "engine/records/RecordsViews.h"
#include "i18n/I18n.h"
#include "platform/Desktop.h"
#include "screens/records/RecordsPage.h"
#include "widgets/Common.h"
#include "widgets/FormDialog.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QMenu>
#include <QToolButton>
#include <QUrl>

using namespace recordsui;

namespace {

// Copies a link only when it is a web address: anything else in a link's place is not handed on.
void copyLink(RecordsPage* page, const records::LinkRowView& link)
{
    // Leaving before the toast means "Link copied" appears only after the text was handed to the
    // clipboard. A context without a clipboard makes the choice do nothing.
    if (!link.validUrl || !page->context().clipboard)
        return;
    page->context().clipboard->setText(link.url);
    page->toast(t("Link copied"));
}

// A link's line under its title, and the warning when the server's link is no web address.
QString subLine(const records::LinkRowView& link)
{
    return link.validUrl ? link.sub : link.sub + QStringLiteral(" · ") + t("This link is not valid.");
}

void newSyncLink(RecordsPage* page)
{
    const QList<FieldSpec> fields = {
        {QStringLiteral("provider"), t("Device / app"), false, false, false, std::nullopt}};
    // The answer arrives in a callback that holds the bare page pointer, so the page must still
    // exist then. No answer means nothing is posted.
    formDialog(page->anchor(), t("New sync link"), fields, [page](std::optional<Fields> answer) {
        if (answer)
            page->act(QStringLiteral("/lms/health/sync/create"), *answer);
    });
}

// Posts the typed lines as they are. Nothing here parses them, so the column order given in the
// label is what the user has to go by.
void importDays(RecordsPage* page)
{
    const QList<FieldSpec> fields = {{QStringLiteral("lines"),
                                      t("One day per line: date, steps, sleep hours, active minutes, resting HR"),
                                      false, true, true, std::nullopt}};
    formDialog(page->anchor(), t("Import days"), fields, [page](std::optional<Fields> answer) {
        if (answer)
            page->act(QStringLiteral("/lms/health/daily/import"), *answer);
    });
}

void newShareLink(RecordsPage* page)
{
    // The first string of an option is a fixed key and the second its translated text, so a
    // translation can change without touching "summary" or "30". The numbers stay outside t(),
    // which leaves only "day" and "days" to translate.
    const QList<FieldSpec> fields = {
        {QStringLiteral("label"), t("For whom (e.g. Dr Kavrel)"), false, false, false, std::nullopt},
        {QStringLiteral("scope"), t("What to share"), false, true, false,
         records::Options{{QStringLiteral("summary"), t("Summary")},
                          {QStringLiteral("full"), t("Summary + documents")}}},
        {QStringLiteral("days"), t("Valid for"), false, true, false,
         records::Options{{QStringLiteral("7"), QStringLiteral("7 ") + t("days")},
                          {QStringLiteral("1"), QStringLiteral("1 ") + t("day")},
                          {QStringLiteral("30"), QStringLiteral("30 ") + t("days")},
                          {QStringLiteral("90"), QStringLiteral("90 ") + t("days")}}},
    };
    formDialog(page->anchor(), t("New share link"), fields, [page](std::optional<Fields> answer) {
        if (answer)
            page->act(QStringLiteral("/lms/health/share/create"), *answer);
    });
}

} // namespace

SyncCard::SyncCard(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Wearable sync"), QStringLiteral("watch"), nullptr, parent)
{
    // The handlers below copy this pointer, so they reach the page without going through the card.
    RecordsPage* p = &m_page;
    QToolButton* create = menuButton(
        {{QStringLiteral("key"), t("New sync link")}, {QStringLiteral("import"), t("Import days")}},
        [p](const QString& value) {
            // Any key other than "key" opens the import, so a third menu entry needs its own
            // branch.
            if (value == QLatin1String("key"))
                newSyncLink(p);
            else
                importDays(p);
        },
        nullptr, QStringLiteral("add_circle_outline"), argb(hud::Accent));
    create->setObjectName(QStringLiteral("syncMenu"));
    // With the English texts this reads "Add Wearable sync", which gives assistive tools a name
    // for a button made with an icon.
    create->setAccessibleName(tf("Add {name}", {{QStringLiteral("name"), t("Wearable sync")}}));
    card()->setTrailing(create);

    const HudTheme& theme = hudTheme();
    add(label(t("Give a watch, phone automation or app this private link — it sends date, steps, sleep_hours, "
                "active_min and resting_hr. Keep it secret; rotate it if shared by mistake."),
              theme.text.bodySmall, body(), 0, QColor::fromRgba(theme.palette.muted)));
    for (const records::LinkRowView& link : records::syncView(summary)) {
        // Copying depends on a valid address, the other two on an id, so a link with a broken
        // address can still be replaced or removed.
        QToolButton* menu = menuButton(
            {{QStringLiteral("copy"), t("Copy link"), link.validUrl},
             {QStringLiteral("rotate"), t("New link (stop the old one)"), bool(link.id)},
             {QStringLiteral("revoke"), t("Remove"), bool(link.id)}},
            [p, link](const QString& value) {
                if (value == QLatin1String("copy"))
                    copyLink(p, link);
                else if (link.id)
                    p->act(QStringLiteral("/lms/health/sync/") + QString::number(*link.id) + u'/' + value, {});
            });
        auto* row = new RecordRow(iconLabel(QStringLiteral("link"), argb(hud::Accent), 22), link.title, subLine(link),
                                  menu, body());
        row->setObjectName(QStringLiteral("syncLink"));
        add(row);
    }
}

ShareCard::ShareCard(const Json& summary, RecordsPage& page, QWidget* parent)
    : RecordsSection(page, t("Share with a doctor"), QStringLiteral("share"),
                     headerButton(QStringLiteral("add_circle_outline"), t("New share link")), parent)
{
    RecordsPage* p = &m_page;
    const QList<records::LinkRowView> shares = records::sharesView(summary);
    // The hint stands in for the rows only while there are none, unlike the sync card's note,
    // which is always shown.
    if (shares.isEmpty())
        add(hint(t("Make a private, expiring link to show your records to a doctor — no sign-in needed for them."),
                 body()));
    for (const records::LinkRowView& link : shares) {
        QToolButton* menu = menuButton({{QStringLiteral("copy"), t("Copy link"), link.validUrl},
                                        {QStringLiteral("open"), t("Open"), link.validUrl},
                                        {QStringLiteral("revoke"), t("Stop sharing"), bool(link.id)}},
                                       [p, link](const QString& value) {
                                           if (value == QLatin1String("copy")) {
                                               copyLink(p, link);
                                           } else if (value == QLatin1String("open")) {
                                               // Strict parsing turns a malformed address into an
                                               // invalid QUrl, where Qt's default mode would try to
                                               // correct it.
                                               if (link.validUrl && p->context().urls)
                                                   p->context().urls->openUrl(QUrl(link.url, QUrl::StrictMode));
                                           } else if (link.id) {
                                               // Here the action is spelled out instead of taken
                                               // from the key, so any further menu entry without
                                               // its own branch above would stop the share.
                                               p->act(QStringLiteral("/lms/health/share/") + QString::number(*link.id) +
                                                          QStringLiteral("/revoke"),
                                                      {});
                                           }
                                       });
        auto* row = new RecordRow(
            iconLabel(link.full ? QStringLiteral("folder_shared") : QStringLiteral("summarize"), argb(hud::Accent), 22),
            link.title, subLine(link), menu, body());
        row->setObjectName(QStringLiteral("shareLink"));
        add(row);
    }
    // With the card as context object, Qt drops the connection when the card is destroyed.
    connect(headerAction(), &QToolButton::clicked, this, [p] { newShareLink(p); });
}
