/*
 * Builds the modal dialogs that ask for a line of text, a choice from a list, a yes or no, or the
 * four texts of a habit. They share a base that lays out heading, body and button row and sets the
 * height from the content on show. A dialog stores its answer and then closes; closing emits
 * finished(), on which openDialog() runs the caller's callback and has the dialog deleted. The ask
 * and edit functions return at once, so the result arrives through the callback alone.
 */
#include "screens/clients/ClientDialogs.h"

#include "i18n/I18n.h"
#include "widgets/Common.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The window, not the asking widget, becomes the dialog's parent, so the dialog stays open if that
// widget is deleted meanwhile. Null gives a dialog without a parent.
QWidget* windowOf(QWidget* from)
{
    return from ? from->window() : nullptr;
}

// A muted label above a field, then the field.
QLineEdit* labelledField(QVBoxLayout* body, QWidget* parent, const QString& label, const QString& text)
{
    const HudTheme& theme = hudTheme();
    auto* l = new TextLabel(label, theme.text.bodySmall, parent);
    l->setColor(QColor::fromRgba(theme.palette.muted));
    l->setMaxLines(2);
    auto* edit = new QLineEdit(text, parent);
    // The label is a separate widget with no tie to the field, so a screen reader gets the field's
    // name from here.
    edit->setAccessibleName(label);
    auto* block = new QVBoxLayout;
    block->setSpacing(4);
    block->addWidget(l);
    block->addWidget(edit);
    body->addLayout(block);
    return edit;
}

} // namespace

ClientDialog::ClientDialog(const QString& title, QWidget* parent)
    : HudDialog(parent)
{
    setWindowTitle(title);
    setModal(true);
    const TitledFrame frame = buildTitledFrame(title);
    QVBoxLayout* column = frame.column;
    m_heading = frame.heading;
    m_content = frame.body;
    m_body = frame.bodyColumn;

    m_buttons = new QWidget(this);
    auto* row = new QHBoxLayout(m_buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    // The stretch comes first and pushes the buttons right, where they stand in the order they are
    // added.
    row->addStretch(1);
    column->addWidget(m_buttons);

    m_maxHeight = fitWidthToWindow(parent);
}

QPushButton* ClientDialog::addButton(const QString& text, bool main)
{
    auto* b = new QPushButton(text, m_buttons);
    if (!main)
        setHudRole(b, HudRole::Text);
    // Push buttons in a QDialog are auto-default unless told otherwise, and Return in a field
    // would then click one of them, perhaps Cancel.
    b->setAutoDefault(false);
    b->setDefault(false);
    m_buttons->layout()->addWidget(b);
    return b;
}

// Needs the dialog's width to be set, since the wrapped heights follow from it. With a cap of 600,
// chrome of 120 and a body of 300 the height is 422; a body of 700 would ask for 822 and gets 600.
void ClientDialog::fitToContent()
{
    // Drops the layout's cached sizes, so that a body changed since the last call is measured
    // afresh.
    m_body->invalidate();
    const QMargins m = layout()->contentsMargins();
    const int inner = width() - m.left() - m.right();
    // A body of buttons has no height for a width (the layout answers -1 then): its size hint is its height.
    const int bodyHeight = m_body->hasHeightForWidth() ? m_body->totalHeightForWidth(std::max(1, inner - 12))
                                                       : m_body->totalSizeHint().height();
    // What stands around the body: the margins, the heading wrapped at the inner width, the two
    // gaps between the three parts, and the button row.
    const int chrome = m.top() + m.bottom() + m_heading->heightForWidth(inner) + 2 * layout()->spacing() +
                       m_buttons->sizeHint().height();
    resize(width(), std::min(m_maxHeight, chrome + bodyHeight + 2));
}

void ClientDialog::showEvent(QShowEvent* event)
{
    fitToContent();
    HudDialog::showEvent(event);
}

AskDialog::AskDialog(const QString& title, const QString& label, const QString& initial, QWidget* parent)
    : ClientDialog(title, parent)
{
    m_field = labelledField(body(), this, label, initial);
    body()->addStretch(1);
    m_cancel = addButton(t("Cancel"), false);
    m_save = addButton(t("Save"), true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // Set before accept(), which emits finished() and so runs the callback that reads the
        // answer. The text is passed on as typed, spaces and emptiness included.
        m_answer = m_field->text();
        accept();
    });
    // Return in the field saves, as in any one-line form; the buttons are no dialog defaults (see addButton).
    connect(m_field, &QLineEdit::returnPressed, m_save, &QPushButton::click);
    m_field->setFocus();
}

ChoiceDialog::ChoiceDialog(const QString& title, const QList<Item>& items, QWidget* parent)
    : ClientDialog(title, parent)
{
    const HudTheme& theme = hudTheme();
    body()->setSpacing(2);
    for (const Item& item : items) {
        if (item.heading) {
            HudTextStyle s = theme.text.titleSmall;
            s.weight = 700;
            auto* h = new TextLabel(item.label, s, this);
            h->setColor(argb(hud::Accent));
            h->setContentsMargins(0, 8, 0, 2);
            body()->addWidget(h);
            continue;
        }
        auto* b = new QPushButton(item.label, this);
        setHudRole(b, HudRole::Text);
        b->setAutoDefault(false);
        b->setStyleSheet(QStringLiteral("QPushButton { text-align: left; padding: 8px 12px; }"));
        // Lets option() find the button by its key; headings get no key and are not among the
        // options.
        b->setProperty("choiceKey", item.key);
        body()->addWidget(b);
        m_options << b;
        const QString key = item.key;
        connect(b, &QPushButton::clicked, this, [this, key] {
            m_answer = key;
            accept();
        });
    }
    body()->addStretch(1);
    connect(addButton(t("Cancel"), false), &QPushButton::clicked, this, &QDialog::reject);
}

// With duplicate keys the first button in item order is returned, and an unknown key gives null.
QPushButton* ChoiceDialog::option(const QString& key) const
{
    for (QPushButton* b : m_options)
        if (b->property("choiceKey").toString() == key)
            return b;
    return nullptr;
}

ConfirmDialog::ConfirmDialog(const QString& title, const QString& text, const QString& no, const QString& yes,
                             QWidget* parent)
    : ClientDialog(title, parent)
{
    body()->addWidget(new TextLabel(text, hudTheme().text.bodyMedium, this));
    body()->addStretch(1);
    m_no = addButton(no, false);
    m_yes = addButton(yes, true);
    // Pressing this button records false before rejecting. Escape rejects without coming through
    // here, so it does not count as a "no".
    connect(m_no, &QPushButton::clicked, this, [this] {
        m_answer = false;
        reject();
    });
    connect(m_yes, &QPushButton::clicked, this, [this] {
        m_answer = true;
        accept();
    });
}

namespace {
// The order ties three lists together by index: these keys, the labels in the constructor and
// m_fields. The name must stay first, as saving checks field 0.
constexpr const char* habitKeys[] = {"name", "cue", "tiny", "reward"};
} // namespace

HabitDialog::HabitDialog(const Json& habit, QWidget* parent)
    : ClientDialog(t("Habit"), parent)
{
    const char* labels[] = {"Habit", "When (cue)", "Tiny start", "Reward"};
    for (size_t i = 0; i < std::size(habitKeys); ++i)
        m_fields << labelledField(body(), this, t(labels[i]), json::text(habit, habitKeys[i]));
    body()->addStretch(1);
    connect(addButton(t("Cancel"), false), &QPushButton::clicked, this, &QDialog::reject);
    m_save = addButton(t("Save"), true);
    connect(m_save, &QPushButton::clicked, this, [this] {
        // A name that is empty or only spaces keeps the dialog open and stores nothing.
        if (m_fields[0]->text().trimmed().isEmpty())
            return;
        // The answer is a new object with just these four keys, trimmed; anything else the given
        // habit held is not carried over, so the caller has to merge it.
        Json out = Json::object();
        for (qsizetype i = 0; i < m_fields.size(); ++i)
            out[habitKeys[i]] = json::fromString(m_fields[i]->text().trimmed());
        m_answer = std::move(out);
        accept();
    });
    m_fields[0]->setFocus();
}

QLineEdit* HabitDialog::field(const char* key) const
{
    for (size_t i = 0; i < std::size(habitKeys); ++i)
        if (qstrcmp(habitKeys[i], key) == 0)
            return m_fields[qsizetype(i)];
    return nullptr;
}

// The callback must not be empty, as it is called unchecked. It runs on accepting and rejecting
// alike, and is dropped if the context is destroyed first; without a context the dialog itself
// serves as one.
void openDialog(QDialog* dialog, QObject* context, std::function<void()> done)
{
    // deleteLater() only queues the deletion for the event loop, so the callback connected next
    // can still read the dialog's answer.
    QObject::connect(dialog, &QDialog::finished, dialog, &QObject::deleteLater);
    QObject::connect(dialog, &QDialog::finished, context ? context : dialog, [done = std::move(done)] { done(); });
    dialog->open();
}

AskDialog* askText(QWidget* from, const QString& title, const QString& label, const QString& initial,
                   std::function<void(std::optional<QString>)> done)
{
    auto* d = new AskDialog(title, label, initial, windowOf(from));
    openDialog(d, from, [d, done = std::move(done)] { done(d->answer()); });
    return d;
}

// The callback gets the key of the chosen item, not its label.
ChoiceDialog* askChoice(QWidget* from, const QString& title, const QList<ChoiceDialog::Item>& items,
                        std::function<void(std::optional<QString>)> done)
{
    auto* d = new ChoiceDialog(title, items, windowOf(from));
    openDialog(d, from, [d, done = std::move(done)] { done(d->answer()); });
    return d;
}

ConfirmDialog* askConfirm(QWidget* from, const QString& title, const QString& text, const QString& no,
                          const QString& yes, std::function<void(std::optional<bool>)> done)
{
    auto* d = new ConfirmDialog(title, text, no, yes, windowOf(from));
    openDialog(d, from, [d, done = std::move(done)] { done(d->answer()); });
    return d;
}

// The returned dialog deletes itself once finished, so a caller that keeps the pointer must not
// use it after that.
HabitDialog* editHabit(QWidget* from, const Json& habit, std::function<void(std::optional<Json>)> done)
{
    auto* d = new HabitDialog(habit, windowOf(from));
    openDialog(d, from, [d, done = std::move(done)] { done(d->answer()); });
    return d;
}
