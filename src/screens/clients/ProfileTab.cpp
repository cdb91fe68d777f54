/*
 * Ties a form to one client record. The constructor leaves the labels and chips without texts;
 * retranslate() words them, again on each language change, and fill() copies the record in. Edits
 * go back through save() for the text fields and toggle() for a caution, both of which look the
 * client up by id, change a copy and hand it to the store. A change in the store redraws just the
 * chips, so text still being typed is left alone.
 */
#include "screens/clients/ProfileTab.h"

#include "context/AppContext.h"
#include "engine/clients/Plan.h"
#include "i18n/I18n.h"
#include "screens/clients/ClientKit.h"
#include "screens/yoga/YogaKit.h"
#include "store/ClientStore.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/ScrollPage.h"
#include "widgets/SectionCard.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>

using namespace clientui;

namespace {

TextLabel* fieldLabel(QWidget* parent)
{
    auto* l = new TextLabel(QString(), hudTheme().text.bodySmall, parent);
    l->setColor(QColor::fromRgba(hudTheme().palette.muted));
    l->setMaxLines(2);
    return l;
}

} // namespace

ProfileTab::ProfileTab(AppContext& ctx, QString id, YogaData::Ptr yoga, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_store(*ctx.clients)
    , m_id(std::move(id))
    , m_yoga(std::move(yoga))
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_page = new ScrollPage(900, this);
    outer->addWidget(m_page);
    QVBoxLayout* column = m_page->column();
    QWidget* host = m_page->column()->parentWidget();

    // Makes one labelled field and adds it to the column. m_labels grows in call order and
    // retranslate() pairs labels, texts and edits by index, so the calls below must stay in the
    // order name, phone, age, goal.
    auto field = [&](Qt::InputMethodHints hints) {
        auto* l = fieldLabel(host);
        auto* edit = new QLineEdit(host);
        edit->setInputMethodHints(hints);
        auto* block = new QVBoxLayout;
        block->setSpacing(4);
        block->addWidget(l);
        block->addWidget(edit);
        column->addLayout(block);
        m_labels << l;
        connect(edit, &QLineEdit::editingFinished, this, &ProfileTab::save);
        return edit;
    };
    m_name = field(Qt::ImhNone);
    m_phone = field(Qt::ImhDialableCharactersOnly);
    m_age = field(Qt::ImhDigitsOnly);
    m_goal = field(Qt::ImhNone);

    // The cautions are a section card of their own, as the sections of the other areas are.
    auto* cautions = new QWidget(host);
    auto* cautionColumn = new QVBoxLayout(cautions);
    cautionColumn->setContentsMargins(0, 0, 0, 0);
    cautionColumn->setSpacing(10);
    m_hint = smallLabel(QString(), cautions);
    m_hint->setColor(QColor::fromRgba(hudTheme().palette.muted));
    cautionColumn->addWidget(m_hint);
    auto* chips = new QWidget(cautions);
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& caution : cautionChoices(*m_yoga)) {
        auto* chip = makeChip(QString(), true, chips);
        // The untranslated text is the key that chip(), refreshChips() and retranslate() read
        // back; the visible text changes with the language and can't serve for that.
        chip->setProperty("caution", caution);
        connect(chip, &QPushButton::clicked, this, [this, caution] { toggle(caution); });
        flow->addWidget(chip);
        m_chips << chip;
    }
    cautionColumn->addWidget(chips);
    m_cautions = new SectionCard(QString(), cautions, nullptr, QString(), host);
    column->addWidget(m_cautions);

    m_notesLabel = fieldLabel(host);
    column->addWidget(m_notesLabel);
    m_notes = new QPlainTextEdit(host);
    m_notes->setTabChangesFocus(true);
    // Room for four lines of text and 24 pixels more: a line spacing of 18 gives 96.
    m_notes->setFixedHeight(QFontMetrics(m_notes->font()).lineSpacing() * 4 + 24);
    m_notes->installEventFilter(this);
    column->addWidget(m_notes);

    connect(&m_store, &ClientStore::changed, this, &ProfileTab::refreshChips);
    connect(&AppLang::instance(), &AppLang::changed, this, &ProfileTab::retranslate);
    retranslate();
    fill();
}

QPushButton* ProfileTab::chip(const QString& caution) const
{
    for (QPushButton* c : m_chips)
        if (c->property("caution").toString() == caution)
            return c;
    return nullptr;
}

void ProfileTab::retranslate()
{
    const char* labels[] = {"Name", "Phone", "Age", "Goal (e.g. back pain relief, better sleep, quit smoking)"};
    const QList<QLineEdit*> edits = {m_name, m_phone, m_age, m_goal};
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        m_labels[i]->setText(t(labels[i]));
        edits[i]->setAccessibleName(m_labels[i]->text());
    }
    m_cautions->setTitle(QStringLiteral("🩺 ") + t("Health cautions"));
    m_hint->setText(t("Ticked cautions warn you when a plan includes breath-holding or energising breaths."));
    for (QPushButton* c : std::as_const(m_chips))
        c->setText(t(c->property("caution").toString()));
    m_notesLabel->setText(t("Notes"));
    m_notes->setAccessibleName(m_notesLabel->text());
}

void ProfileTab::fill()
{
    // A client the store doesn't hold leaves the fields as they are. setText() doesn't emit
    // editingFinished, so filling the form can't set off save().
    const Client* c = m_store.byId(m_id);
    if (!c)
        return;
    m_name->setText(c->name);
    m_phone->setText(c->phone);
    m_age->setText(c->age);
    m_goal->setText(c->goal);
    m_notes->setPlainText(c->notes);
    refreshChips();
}

void ProfileTab::refreshChips()
{
    const Client* c = m_store.byId(m_id);
    for (QPushButton* chip : std::as_const(m_chips))
        chip->setChecked(c && c->cautions.contains(chip->property("caution").toString()));
}

void ProfileTab::toggle(const QString& caution)
{
    const Client* held = m_store.byId(m_id);
    if (!held)
        return;
    Client c = *held;
    if (c.cautions.contains(caution))
        c.cautions.removeOne(caution);
    else
        c.cautions << caution;
    reportSave(m_ctx, this, m_store.update(std::move(c)));
    // The click may have changed the chip's own tick; reading the store again makes it show what
    // is held, whatever update() answered.
    refreshChips();
}

void ProfileTab::save()
{
    const Client* held = m_store.byId(m_id);
    if (!held)
        return;
    Client c = *held;
    c.name = m_name->text().trimmed();
    c.phone = m_phone->text().trimmed();
    c.age = m_age->text().trimmed();
    c.goal = m_goal->text().trimmed();
    c.notes = m_notes->toPlainText().trimmed();
    // save() runs after each finished edit, when the notes lose focus and on hiding, so calls with
    // nothing new end here without an update. The texts compared are trimmed: " 42 " over a stored
    // "42" is no change.
    if (c == *held)
        return;
    reportSave(m_ctx, this, m_store.update(std::move(c)));
}

bool ProfileTab::eventFilter(QObject* watched, QEvent* event)
{
    // QPlainTextEdit has no editingFinished signal, so losing the focus stands in for it. The
    // event is only watched and still goes on to the editor.
    if (watched == m_notes && event->type() == QEvent::FocusOut)
        save();
    return QWidget::eventFilter(watched, event);
}

// A spontaneous show comes from the window system, as when a minimised window is restored; the
// fields are not refilled then.
void ProfileTab::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Coming back to the tab shows the record as it was saved.
    if (!event->spontaneous())
        fill();
}

void ProfileTab::hideEvent(QHideEvent* event)
{
    // Catches text in a field that has not lost the focus yet, before the next fill() overwrites
    // it.
    save();
    QWidget::hideEvent(event);
}
