/*
 * Builds small widgets for the client pages and tells the user how a store change ended. Messages
 * take one route: hostOf finds the window's host, and toast and reportSave speak through it. The
 * three button makers share one helper that sets the role, the icon's colour and the cursor.
 * compactCard puts its texts and buttons in a grid and attaches an event filter, which moves the
 * buttons below the texts once the card gets too narrow. Colours and text styles are read from the
 * theme at the moment a widget is made.
 */
#include "screens/clients/ClientKit.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The width of the widest word of a text.
int longestWord(const QFontMetrics& fm, const QString& text)
{
    // Stays 0 for an empty text or one of spaces only. Only spaces split words, so a hyphenated
    // name counts as one.
    int widest = 0;
    for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        widest = std::max(widest, fm.horizontalAdvance(word));
    return widest;
}

// Moves a compact card's buttons under its texts while, beside them, the title's widest word would not fit.
class ToolsUnderWhenNarrow final : public QObject
{
public:
    // The card is the parent, so the filter lives exactly as long as the widget it watches and
    // nobody has to keep a pointer to it.
    ToolsUnderWhenNarrow(QWidget* card, QGridLayout* grid, QWidget* tools, int wordWidth)
        : QObject(card)
        , m_grid(grid)
        , m_tools(tools)
        , m_wordWidth(wordWidth)
    {
        card->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Resize) {
            const QMargins m = m_grid->contentsMargins();
            // With margins of 14 and 6, a spacing of 4, a widest word of 120 and tools 84 wide,
            // the limit is 14 + 120 + 4 + 84 + 6 = 228: a card 227 wide puts the tools under, one
            // 228 wide keeps them beside.
            const int beside =
                m.left() + m_wordWidth + m_grid->horizontalSpacing() + m_tools->sizeHint().width() + m.right();
            const bool under = static_cast<QWidget*>(watched)->width() < beside;
            // The grid is touched only when the side changes; moving the tools on each resize
            // would lay the card out again for nothing.
            if (under != m_under) {
                m_under = under;
                m_grid->removeWidget(m_tools);
                if (under)
                    m_grid->addWidget(m_tools, 1, 0, Qt::AlignRight);
                else
                    m_grid->addWidget(m_tools, 0, 1, Qt::AlignVCenter);
            }
        }
        // The event is only observed, so the card still handles its own resize.
        return false;
    }

private:
    QGridLayout* m_grid;
    QWidget* m_tools;
    int m_wordWidth;
    // Must start as the place compactCard gives the tools, column 1 of the first row, or the first
    // move would be missed.
    bool m_under = false;
};

} // namespace

namespace clientui {

PageHost* hostOf(AppContext& ctx, const QWidget* widget)
{
    // The context's host wins over the one found from the widget. The result can be null, so
    // callers check it.
    return ctx.pages ? ctx.pages : PageHost::of(widget);
}

void toast(AppContext& ctx, const QWidget* widget, const QString& text, int durationMs)
{
    // Without a host the message is dropped silently.
    if (PageHost* host = hostOf(ctx, widget))
        host->showMessage(text, durationMs);
}

void reportSave(AppContext& ctx, QWidget* context, QCoro::Task<bool> task, const QString& said)
{
    // Told through the window's host, which outlives the page that made the change.
    QPointer<PageHost> host = hostOf(ctx, context);
    // The anchor decides how long the answer is waited for. Without a host the page itself takes
    // that part, and the null check in the callback then ends it without a message.
    QObject* anchor = host ? static_cast<QObject*>(host.data()) : context;
    QCoro::connect(std::move(task), anchor, [host, said](bool saved) {
        if (!host)
            return;
        if (!saved)
            host->showMessage(t("Could not save"));
        else if (!said.isEmpty())
            a11y::announce(host, said);
    });
}

namespace {

QPushButton* button(const QString& iconName, const QString& text, HudRole role, bool filled, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    // A filled button is given no role, so the role passed with it has no effect.
    if (!filled)
        setHudRole(b, role);
    if (!iconName.isEmpty()) {
        const QColor c = filled ? QColor::fromRgba(hudTheme().palette.onAccent) : QColor(Green);
        b->setIcon(icon(iconName, c, 18));
        b->setIconSize(QSize(18, 18));
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

QPushButton* filledButton(const QString& iconName, const QString& text, QWidget* parent)
{
    return button(iconName, text, HudRole::Outlined, true, parent);
}

QPushButton* outlinedButton(const QString& iconName, const QString& text, QWidget* parent)
{
    return button(iconName, text, HudRole::Outlined, false, parent);
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    return button({}, text, HudRole::Text, false, parent);
}

TextLabel* titleLabel(const QString& text, QWidget* parent)
{
    // A copy, so that the heavier weight does not reach the theme's own style.
    HudTextStyle s = hudTheme().text.titleSmall;
    s.weight = 700;
    return new TextLabel(text, s, parent);
}

TextLabel* smallLabel(const QString& text, QWidget* parent)
{
    return new TextLabel(text, hudTheme().text.bodySmall, parent);
}

QWidget* buttonRow(const QList<QWidget*>& buttons, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 10, 8);
    flow->setContentsMargins(0, 0, 0, 4);
    for (QWidget* b : buttons) {
        // The row takes the buttons over from whatever parent they were made with, so they are
        // deleted with it.
        b->setParent(box);
        flow->addWidget(b);
    }
    return box;
}

QWidget* compactCard(const QString& title, const QString& line, const QColor& lineColor,
                     const QList<QToolButton*>& buttons, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* card = new HudPanel(0.2, std::nullopt, parent);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(14, 8, 6, 8);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(2);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t1 = titleLabel(title, card);
    // A long name (a pose's, with its Sanskrit) takes the lines it needs, broken between its words.
    t1->setMaxLines(0);
    t1->setWholeWords(true);
    texts->addWidget(t1);
    if (!line.isEmpty()) {
        auto* t2 = new TextLabel(line, theme.text.bodySmall, card);
        t2->setColor(lineColor.isValid() ? lineColor : QColor::fromRgba(theme.palette.muted));
        t2->setMaxLines(6);
        texts->addWidget(t2);
    }
    grid->addLayout(texts, 0, 0);
    grid->setColumnStretch(0, 1);
    // Without buttons there is nothing to move, so the card gets neither a second column nor the
    // filter.
    if (buttons.isEmpty())
        return card;
    auto* tools = new QWidget(card);
    auto* toolRow = new QHBoxLayout(tools);
    toolRow->setContentsMargins(0, 0, 0, 0);
    toolRow->setSpacing(4);
    for (QToolButton* b : buttons) {
        b->setParent(tools);
        toolRow->addWidget(b, 0, Qt::AlignVCenter);
    }
    grid->addWidget(tools, 0, 1, Qt::AlignVCenter);
    // Comes after the tools are in the grid, since the filter assumes they start beside the texts.
    // The word is measured once, in the title's own font.
    new ToolsUnderWhenNarrow(card, grid, tools, longestWord(t1->fontMetrics(), title));
    return card;
}

const QList<const char*>& sessionKinds()
{
    // Built on the first call and kept, so the returned reference stays valid for callers.
    static const QList<const char*> kinds = {"Yoga class", "Breathing session", "Habit check-in", "Consultation"};
    return kinds;
}

} // namespace clientui
