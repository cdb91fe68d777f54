/*
 * Builds the folding topic card and the modal support form. A card makes its header at once but
 * its details only on the first opening; later openings and closings just change their visibility,
 * until retranslate() throws them away to be built in the current language. Clicks and keys on the
 * header arrive through an event filter and end in setOpen(), which keeps the flag, the chevron
 * and the details in step. The form checks itself when Send is pressed and is accepted only with a
 * contact and a message, which can then be read through its getters.
 */
#include "screens/link/VexoHelpWidgets.h"

#include "i18n/I18n.h"
#include "link/VexoTexts.h"
#include "screens/link/LinkWidgets.h"
#include "widgets/Access.h"
#include "widgets/EmojiLabel.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTextBlock>
#include <QVBoxLayout>

VexoTopicCard::VexoTopicCard(const Json& topic, bool open, QWidget* parent)
    : QWidget(parent)
    , m_topic(topic)
    , m_open(open)
{
    const HudTheme& theme = hudTheme();
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* card = new PlainCard(this, 14);
    m_card = card;
    m_column = card->column();
    outer->addWidget(card);

    m_head = new QWidget(card);
    m_head->setObjectName(QStringLiteral("topicHead"));
    m_head->setCursor(Qt::PointingHandCursor);
    // A plain QWidget takes no keyboard focus by default; without this the key branch of
    // eventFilter() would never run.
    m_head->setFocusPolicy(Qt::StrongFocus);
    m_head->installEventFilter(this);
    auto* row = new QHBoxLayout(m_head);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    const QString iconText = json::str(topic, "icon");
    // A topic with an empty icon text gets the book, so the icon column is filled on every card
    // and the titles line up.
    auto* emoji = new EmojiLabel(iconText.isEmpty() ? QStringLiteral("📘") : iconText, 22, m_head);
    emoji->setFixedWidth(32);
    emoji->setAlignment(Qt::AlignCenter);
    row->addWidget(emoji, 0, Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    HudTextStyle titleStyle = theme.text.titleSmall;
    titleStyle.weight = 600;
    auto* title = new TextLabel(json::str(topic, "title"), titleStyle, m_head);
    title->setObjectName(QStringLiteral("title"));
    auto* summary = new TextLabel(json::str(topic, "summary"), theme.text.bodySmall, m_head);
    summary->setObjectName(QStringLiteral("summary"));
    summary->setColor(QColor::fromRgba(theme.palette.muted));
    summary->setMaxLines(2);
    texts->addWidget(title);
    texts->addWidget(summary);
    row->addLayout(texts, 1);
    m_chevron = new TextLabel(QString(), theme.text.titleMedium, m_head);
    row->addWidget(m_chevron, 0, Qt::AlignTop);
    m_column->addWidget(m_head);
    // Has to come last: it writes to the chevron and may add the details to m_column, below the
    // header.
    setOpen(open);
}

// Repeating the current state is harmless, because the details are built only while m_details is
// null. A card that starts closed and is never opened has no detail labels at all.
void VexoTopicCard::setOpen(bool open)
{
    m_open = open;
    m_chevron->setText(open ? QStringLiteral("▴") : QStringLiteral("▾"));
    if (open && !m_details)
        buildDetails();
    if (m_details)
        m_details->setVisible(open);
}

// Only the section headings pass through rt(), so the details alone are rebuilt; title and summary
// come straight from the topic. A closed card just drops its details, and the next setOpen(true)
// builds them anew.
void VexoTopicCard::retranslate()
{
    if (!m_details)
        return;
    // deleteLater() removes the widget only once control is back in the event loop. Hiding it
    // first keeps the old details from showing above the new ones, and clearing the pointer lets
    // setOpen() see that there are none.
    m_details->hide();
    m_details->deleteLater();
    m_details = nullptr;
    if (m_open)
        buildDetails();
}

// Expects m_details to be null: an existing widget would stay in the column with nothing pointing
// to it. Empty parts of the topic leave no gap and no heading.
void VexoTopicCard::buildDetails()
{
    const HudTheme& theme = hudTheme();
    m_details = new QWidget(m_card);
    m_details->setObjectName(QStringLiteral("topicDetails"));
    auto* column = new QVBoxLayout(m_details);
    // The left margin of 44 is the header's icon width of 32 plus its spacing of 12, so the
    // details start exactly under the title.
    column->setContentsMargins(44, 4, 0, 0);
    column->setSpacing(6);
    const QString purpose = json::str(m_topic, "purpose");
    if (!purpose.isEmpty())
        column->addWidget(new TextLabel(purpose, theme.text.bodyMedium, m_details));
    HudTextStyle headingStyle = theme.text.labelLarge;
    headingStyle.weight = 700;
    // Takes the heading untranslated and looks it up on each build. The numbers come from the
    // position, so steps "Open" and "Scan" read "1. Open" and "2. Scan"; the unnumbered sections
    // get a bullet instead.
    auto section = [&](const char* heading, const char* member, bool numbered) {
        const QStringList items = json::stringList(m_topic, member);
        if (items.isEmpty())
            return;
        column->addSpacing(4);
        column->addWidget(new TextLabel(rt(heading), headingStyle, m_details));
        for (qsizetype i = 0; i < items.size(); ++i) {
            const QString lead = numbered ? QString::number(i + 1) + QStringLiteral(". ") : QStringLiteral("• ");
            column->addWidget(new TextLabel(lead + items[i], theme.text.bodyMedium, m_details));
        }
    };
    section("Steps", "steps", true);
    section("How it works", "flow", false);
    section("Tips", "tips", false);
    m_column->addWidget(m_details);
}

// Empty until the card has been opened once, but a card closed again still answers, as its details
// are only hidden. The order follows from buildDetails() creating the labels from top to bottom.
QStringList VexoTopicCard::detailTexts() const
{
    QStringList out;
    if (!m_details)
        return out;
    for (const TextLabel* label : m_details->findChildren<TextLabel*>())
        out << label->text();
    return out;
}

bool VexoTopicCard::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_head) {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The release must fall inside the header, so dragging off it before letting go
            // cancels the click. The position is relative to m_head, the watched widget, which is
            // why its own rect() is the right one to test.
            if (mouse->button() == Qt::LeftButton && m_head->rect().contains(mouse->position().toPoint()))
                setOpen(!m_open);
        } else if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
                setOpen(!m_open);
                // The key is used up here, so it does not travel on to the parent widgets and
                // trigger something there as well.
                return true;
            }
        }
    }
    return QWidget::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------------------------

VexoContactDialog::VexoContactDialog(QWidget* parent)
    : HudDialog(parent)
{
    const HudTheme& theme = hudTheme();
    setObjectName(QStringLiteral("vexoContactDialog"));
    setWindowTitle(rt("Contact support"));
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    auto* heading = new TextLabel(rt("Contact support"), theme.text.titleLarge, this);
    column->addWidget(heading);

    auto* scroll = new QScrollArea(this);
    // The form follows the viewport's width, so it can do without a horizontal bar; in a low
    // window it scrolls vertically while the buttons stay in view.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* form = new QWidget;
    auto* fields = new QVBoxLayout(form);
    fields->setContentsMargins(0, 0, 4, 0);
    fields->setSpacing(10);
    auto label = [&](const char* text) {
        auto* l = new TextLabel(rt(text), theme.text.bodySmall, form);
        l->setColor(QColor::fromRgba(theme.palette.muted));
        fields->addWidget(l);
    };
    label("Your name");
    m_name = new QLineEdit(form);
    m_name->setObjectName(QStringLiteral("name"));
    // The visible labels are not tied to the fields, so each field carries its name for screen
    // readers itself.
    m_name->setAccessibleName(rt("Your name"));
    fields->addWidget(m_name);
    label("Phone or email");
    m_contact = new QLineEdit(form);
    m_contact->setObjectName(QStringLiteral("contact"));
    m_contact->setAccessibleName(rt("Phone or email"));
    fields->addWidget(m_contact);
    label("Your message");
    m_message = new QPlainTextEdit(form);
    m_message->setObjectName(QStringLiteral("message"));
    m_message->setAccessibleName(rt("Your message"));
    // Tab moves on to the next control instead of typing a tab character, so the buttons can be
    // reached by keyboard.
    m_message->setTabChangesFocus(true);
    connect(m_message, &QPlainTextEdit::textChanged, this, &VexoContactDialog::fitMessage);
    fields->addWidget(m_message);
    fields->addStretch(1);
    scroll->setWidget(form);
    form->setAutoFillBackground(false); // setWidget turned it on; the dialog's panel shows through
    column->addWidget(scroll, 1);

    // Why a form cannot go yet, said in it: the form stays open with everything typed.
    m_error = new TextLabel({}, theme.text.bodySmall, this);
    m_error->setObjectName(QStringLiteral("refusal"));
    m_error->setColor(QColor::fromRgba(theme.palette.error));
    m_error->hide();
    column->addWidget(m_error);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new FitButton(rt("Cancel"), this);
    setHudRole(m_cancel, HudRole::Text);
    // Push buttons in a dialog are auto-default and take over Enter when focused. Turning that off
    // leaves Send as the default button.
    m_cancel->setAutoDefault(false);
    m_send = new FitButton(rt("Send"), this);
    m_send->setObjectName(QStringLiteral("send"));
    m_send->setDefault(true);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_send);
    column->addLayout(buttons);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_send, &QPushButton::clicked, this, &VexoContactDialog::send);

    const QWidget* window = parent ? parent->window() : nullptr;
    // A window 400 wide gives 368, one 1000 wide gives the cap of 520, and one 250 wide still
    // gives 280. The height is at most 460, less in a low window: 480 high gives 432.
    const int maxW = window ? std::max(280, std::min(520, window->width() - 32)) : 520;
    const int maxH = window ? std::max(300, window->height() - 48) : 560;
    fitMessage();
    resize(maxW, std::min(maxH, 460));
    setMinimumWidth(std::min(280, maxW));
}

void VexoContactDialog::send()
{
    // The site takes no ticket without a way to answer it or a message: nothing is sent, nothing is lost.
    QWidget* missing = nullptr;
    // Spaces alone count as empty. The contact is tested first, so with both fields blank the
    // focus goes there. Trimming is for the test only: the getters return the text as typed.
    if (contact().trimmed().isEmpty())
        missing = m_contact;
    else if (message().trimmed().isEmpty())
        missing = m_message;
    if (!missing) {
        accept();
        return;
    }
    m_error->setText(rt("Please write your message and a phone number or email."));
    m_error->show();
    // The focus goes to the field and not to the refusal, so its text is announced explicitly for
    // screen readers.
    a11y::announce(m_error, m_error->text());
    missing->setFocus(Qt::OtherFocusReason);
}

QString VexoContactDialog::name() const
{
    return m_name->text();
}

QString VexoContactDialog::contact() const
{
    return m_contact->text();
}

QString VexoContactDialog::message() const
{
    return m_message->toPlainText();
}

// The message grows with its text from three lines to six, then scrolls.
void VexoContactDialog::fitMessage()
{
    const QFontMetrics fm(m_message->font());
    int lines = 0;
    // A block is one paragraph and may wrap into several lines; one not laid out yet can report
    // none, hence the minimum of one. A paragraph wrapped to three lines plus an empty one make 4;
    // an empty message is raised to 3, and eight lines are held at 6.
    for (QTextBlock b = m_message->document()->begin(); b.isValid(); b = b.next())
        lines += std::max(1, b.layout() ? b.layout()->lineCount() : 1);
    lines = std::clamp(lines, 3, 6);
    const QMargins m = m_message->contentsMargins();
    m_message->setFixedHeight(lines * fm.lineSpacing() + m.top() + m.bottom() + 2 * m_message->frameWidth() +
                              static_cast<int>(2 * m_message->document()->documentMargin()) + 14);
}
