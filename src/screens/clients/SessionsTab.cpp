/*
 * Collects a new session in a dialog and shows a client's stored sessions as cards. The dialog
 * keeps its days as day-key strings and turns its widgets into one Json entry on request; the tab
 * hands that entry to the store once the dialog was saved. The tab doesn't edit its cards in
 * place: adding and removing go to the store, and its changed signal, like a language change,
 * makes refresh() rebuild the whole page. Card positions are therefore the list positions that
 * removal uses.
 */
#include "screens/clients/SessionsTab.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/clients/ClientKit.h"
#include "screens/yoga/YogaKit.h"
#include "store/ClientStore.h"
#include "utils/DayKey.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/Pickers.h"
#include "widgets/ScrollPage.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using namespace clientui;

namespace {

// The earliest and latest day that both date pickers offer.
const QDate firstDay(2020, 1, 1);
const QDate lastDay(2100, 1, 1);

// An editor as high as the given number of text lines plus 24 pixels: 3 lines at a spacing of 18
// give 78. Tab moves on to the next field instead of being typed into the text.
QPlainTextEdit* multiline(int lines, QWidget* parent)
{
    auto* edit = new QPlainTextEdit(parent);
    edit->setTabChangesFocus(true);
    edit->setFixedHeight(QFontMetrics(edit->font()).lineSpacing() * lines + 24);
    return edit;
}

TextLabel* muted(const QString& text, QWidget* parent)
{
    auto* l = new TextLabel(text, hudTheme().text.bodySmall, parent);
    l->setColor(QColor::fromRgba(hudTheme().palette.muted));
    return l;
}

} // namespace

SessionDialog::SessionDialog(const QDate& today, QWidget* parent)
    : ClientDialog(t("Add session"), parent)
    , m_today(today)
    , m_date(dayKey(today))
{
    QVBoxLayout* b = body();
    m_kind = new QComboBox(this);
    // The user sees the translated kind, while the untranslated one travels as item data. entry()
    // stores the data, so a record doesn't depend on the language it was made in, and the card
    // translates it again when drawn.
    for (const char* kind : sessionKinds())
        m_kind->addItem(t(kind), QString::fromUtf8(kind));
    m_kind->setCurrentIndex(0);
    a11y::setCaption(m_kind, t("Type"));
    b->addWidget(m_kind);

    // Adds a line of text with a button at its end and hands both back through the pointers. The
    // text stays empty until showDays() fills it. autoDefault is off because a QDialog would
    // otherwise let Enter press such a button, opening a date picker from another field.
    auto dayRow = [&](TextLabel** line, QPushButton** button, const char* action) {
        auto* row = new QHBoxLayout;
        *line = new TextLabel(QString(), hudTheme().text.bodyMedium, this);
        row->addWidget(*line, 1, Qt::AlignVCenter);
        *button = textButton(t(action), this);
        (*button)->setAutoDefault(false);
        row->addWidget(*button);
        b->addLayout(row);
    };
    dayRow(&m_dateLine, &m_changeDate, "Change");
    // The day picked is stored as it is: a day is not a moment, so no time zone can move it.
    connect(m_changeDate, &QPushButton::clicked, this, [this] {
        // The picker opens on the day chosen so far, or on today if that key can't be parsed. An
        // empty answer leaves the day unchanged.
        pickDate(this, parseDayKey(m_date).value_or(m_today), firstDay, lastDay, [this](std::optional<QDate> day) {
            if (day) {
                m_date = dayKey(*day);
                showDays();
            }
        });
    });

    b->addWidget(muted(t("Minutes"), this));
    m_minutes = new QLineEdit(QStringLiteral("45"), this);
    m_minutes->setInputMethodHints(Qt::ImhDigitsOnly);
    m_minutes->setAccessibleName(t("Minutes"));
    b->addWidget(m_minutes);

    b->addWidget(new TextLabel(t("How did the client feel?"), hudTheme().text.bodyMedium, this));
    m_feel = new yogakit::ChipRow(
        {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4"), QStringLiteral("5")},
        this);
    // The index counts from 0, so 2 preselects the chip "3", the middle of the scale.
    m_feel->setSelected(2);
    b->addWidget(m_feel);

    b->addWidget(muted(t("Notes"), this));
    m_notes = multiline(3, this);
    m_notes->setAccessibleName(t("Notes"));
    b->addWidget(m_notes);
    b->addWidget(muted(t("Homework"), this));
    m_homework = multiline(2, this);
    m_homework->setAccessibleName(t("Homework"));
    b->addWidget(m_homework);

    dayRow(&m_nextLine, &m_setNext, "Set");
    connect(m_setNext, &QPushButton::clicked, this, [this] {
        // Opens one week after today, whatever session day is chosen above: 2024-03-28 leads to
        // 2024-04-04. Until a day is picked m_next stays empty, which is stored as no next
        // session.
        pickDate(this, m_today.addDays(7), firstDay, lastDay, [this](std::optional<QDate> day) {
            if (day) {
                m_next = dayKey(*day);
                showDays();
            }
        });
    });
    b->addStretch(1);

    connect(addButton(t("Cancel"), false), &QPushButton::clicked, this, &QDialog::reject);
    m_save = addButton(t("Save"), true);
    // The flag is set before accept(), so whatever the closing sets off already finds saved()
    // true. Cancel goes through reject() and leaves it false.
    connect(m_save, &QPushButton::clicked, this, [this] {
        m_saved = true;
        accept();
    });
    showDays();
}

void SessionDialog::showDays()
{
    m_dateLine->setText(t("Date") + QStringLiteral(": ") + m_date);
    m_nextLine->setText(t("Next session") + QStringLiteral(": ") + (m_next.isEmpty() ? QStringLiteral("—") : m_next));
}

Json SessionDialog::entry() const
{
    bool ok = false;
    // The digits hint only guides on-screen keyboards, so other text can arrive here. " 45 " gives
    // 45, while an empty field or "1h" fails to parse and is stored as 0, which the card then
    // leaves out.
    const qlonglong minutes = m_minutes->text().trimmed().toLongLong(&ok);
    Json e = Json::object();
    e["date"] = json::fromString(m_date);
    e["kind"] = json::fromString(m_kind->currentData().toString());
    e["minutes"] = ok ? minutes : 0;
    // From chip index to the stored scale of 1 to 5: the preselected index 2 becomes 3.
    e["feel"] = m_feel->selected() + 1;
    e["notes"] = json::fromString(m_notes->toPlainText().trimmed());
    e["homework"] = json::fromString(m_homework->toPlainText().trimmed());
    e["next"] = json::fromString(m_next);
    return e;
}

SessionsTab::SessionsTab(AppContext& ctx, QString id, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_store(*ctx.clients)
    , m_id(std::move(id))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(900, this);
    outer->addWidget(m_page);
    connect(&m_store, &ClientStore::changed, this, &SessionsTab::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &SessionsTab::refresh);
    refresh();
}

QString SessionsTab::headingText() const
{
    return m_heading ? m_heading->text() : QString();
}

QStringList SessionsTab::cardTitles() const
{
    return m_titles;
}

QStringList SessionsTab::cardLines() const
{
    return m_lines;
}

void SessionsTab::refresh()
{
    const Client* c = m_store.byId(m_id);
    m_page->clear();
    m_titles.clear();
    m_lines.clear();
    m_removes.clear();
    // These pointers belong to the page just cleared. They are reset before the early return, so
    // the accessors don't hand out old widgets when the client is gone.
    m_heading = nullptr;
    m_add = nullptr;
    if (!c)
        return;
    QVBoxLayout* column = m_page->column();
    QWidget* host = column->parentWidget();

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    m_heading = titleLabel(
        c->next.isEmpty() ? t("No next session set") : t("Next session") + QStringLiteral(": ") + c->next, host);
    row->addWidget(m_heading, 1, Qt::AlignVCenter);
    m_add = filledButton(QStringLiteral("add"), t("Add session"), host);
    connect(m_add, &QPushButton::clicked, this, [this] { addSession(); });
    row->addWidget(m_add, 0, Qt::AlignVCenter);
    column->addLayout(row);

    const Json sessions = c->sessions.list();
    m_empty = sessions.empty();
    if (m_empty)
        column->addWidget(new EmptyState(QStringLiteral("history"), t("No sessions yet."), host));
    for (size_t i = 0; i < sessions.size(); ++i) {
        const Json& e = sessions[i];
        // Builds, for example, "2024-03-28 · kind · 45 min", with the kind translated. Minutes
        // that are missing or 0 are left out, and the lines below likewise skip empty values.
        QString title = json::text(e, "date") + QStringLiteral(" · ") + t(json::text(e, "kind"));
        const QString minutes = json::text(e, "minutes");
        if (!minutes.isEmpty() && minutes != QLatin1String("0"))
            title += QStringLiteral(" · ") + minutes + QLatin1Char(' ') + t("min");
        QStringList lines;
        if (const QString feel = json::text(e, "feel"); !feel.isEmpty())
            lines << t("Felt") + QStringLiteral(": ") + feel + QStringLiteral("/5");
        if (const QString notes = json::text(e, "notes"); !notes.isEmpty())
            lines << notes;
        if (const QString homework = json::text(e, "homework"); !homework.isEmpty())
            lines << t("Homework") + QStringLiteral(": ") + homework;
        auto* remove = makeIconButton(QStringLiteral("delete"), t("Remove"));
        // Which session it removes, as the rows' buttons look alike.
        remove->setAccessibleName(tf("Remove {name}", {{QStringLiteral("name"), title}}));
        // Captured by value, as the position in the list just drawn. It holds only until the list
        // changes, so the cards must be rebuilt after each change.
        const int index = int(i);
        connect(remove, &QToolButton::clicked, this, [this, index] { removeSession(index); });
        column->addWidget(compactCard(title, lines.join(QLatin1Char('\n')), QColor(), {remove}, host));
        m_titles << title;
        m_lines << lines.join(QLatin1Char('\n'));
        m_removes << remove;
    }
}

SessionDialog* SessionsTab::addSession()
{
    // The store decides which day it is; the computer's own date serves only if the store's key
    // can't be parsed.
    const QDate today = parseDayKey(m_store.today()).value_or(QDate::currentDate());
    auto* dialog = new SessionDialog(today, window());
    openDialog(dialog, this, [this, dialog] {
        if (!dialog->saved())
            return;
        // The client is looked up now and not before the dialog opened, since the record may have
        // changed or gone while it was open.
        if (const Client* c = m_store.byId(m_id))
            reportSave(m_ctx, this, m_store.addSession(*c, dialog->entry()));
    });
    return dialog;
}

void SessionsTab::removeSession(int index)
{
    const Client* held = m_store.byId(m_id);
    if (!held)
        return;
    Client c = *held;
    // A position that can't be removed ends here, before anything is saved. The removal works on a
    // copy, so the held record changes only through update().
    if (!c.sessions.removeAt(index))
        return;
    reportSave(m_ctx, this, m_store.update(std::move(c)));
}
