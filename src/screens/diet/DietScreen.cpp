/*
 * Builds a two-page stack, with the sign-in card at index 0 and the hub of chips and tiles at
 * index 1, and shows the one that fits the session. A change of the session or of the records
 * leads to refresh, which picks the page and, for the hub, lets rebuildChips compare what the
 * chips show with what they should show. A change of language goes through retranslate, which
 * renews the tiles' texts and then forces the same path. A click or key on a tile calls open,
 * which makes the page and pushes it on the page host.
 */
#include "screens/diet/DietScreen.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/SignInCard.h"
#include "screens/diet/DishesScreen.h"
#include "screens/diet/GroceriesScreen.h"
#include "screens/diet/IntakeScreen.h"
#include "screens/diet/MenuScreen.h"
#include "screens/diet/PlansScreen.h"
#include "screens/diet/StudyScreen.h"
#include "screens/diet/SweetenersScreen.h"
#include "screens/diet/WaterScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/ResponsiveGrid.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <functional>

namespace {

// The hub's tiles stand in 4 columns from 900 wide, 3 from 560, else 2; fewer where a title's word would not fit.
const QList<ColumnStep> kHubColumns = {{900, 4}, {560, 3}, {0, 2}};

// One tile of the hub: icon, title in bold and a two-line subtitle on a glowing panel; a click, Enter or
// Space opens its page.
class DietTile final : public HudPanel
{
public:
    // The labels start empty and are filled by retranslate at the end, which needs both labels and
    // m_titleFont to be set and is the same path a later change of language takes.
    DietTile(const DietScreen::Tile& tile, std::function<void()> open, QWidget* parent = nullptr)
        : HudPanel(0.6, std::nullopt, parent)
        , m_tile(tile)
        , m_open(std::move(open))
    {
        setObjectName(QString::fromLatin1(tile.icon));
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        a11y::setRole(this, QAccessible::Button);
        QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        // The title and subtitle wrap, so the tile's height depends on the width its column gets;
        // this flag tells a layout to ask for it.
        policy.setHeightForWidth(true);
        setSizePolicy(policy);
        const HudTheme& theme = hudTheme();
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(6);
        auto* icon = new QLabel(this);
        icon->setPixmap(iconPixmap(QString::fromLatin1(tile.icon), argb(hud::Accent), 30, devicePixelRatioF()));
        column->addWidget(icon);
        column->addSpacing(4);
        HudTextStyle bold = theme.text.titleMedium;
        bold.weight = 700;
        m_title = new TextLabel({}, bold, this);
        m_title->setMaxLines(3);
        m_title->setWholeWords(true);
        m_titleFont = bold.font();
        column->addWidget(m_title);
        m_subtitle = new TextLabel({}, theme.text.bodySmall, this);
        m_subtitle->setColor(QColor::fromRgba(theme.palette.muted));
        m_subtitle->setMaxLines(2);
        column->addWidget(m_subtitle);
        column->addStretch(1);
        retranslate();
    }

    void retranslate()
    {
        m_title->setText(t(m_tile.title));
        m_subtitle->setText(t(m_tile.subtitle));
        setAccessibleName(t(m_tile.title));
        // Starts again from 0 so that a language with shorter words can narrow the tile. Of "Diet
        // & workout plans" the widest single word counts, not the whole title, and each word is
        // measured in the face chosen for it, with 2 pixels to spare.
        m_wordWidth = 0;
        for (const QString& word : m_title->text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            m_wordWidth =
                std::max(m_wordWidth, QFontMetrics(fontForText(m_titleFont, word)).horizontalAdvance(word) + 2);
        // The size hint rests on m_wordWidth, so the grid must be told to lay out again.
        updateGeometry();
    }

    // As wide as the title's longest word plus the margins: the hub's grid takes fewer columns rather than break
    // a word of a title.
    QSize sizeHint() const override
    {
        QSize hint = HudPanel::sizeHint();
        const QMargins m = layout()->contentsMargins();
        // The panel's height is kept and its width replaced: a longest word of 70 gives 70 + 16 +
        // 16 = 102.
        hint.setWidth(m_wordWidth + m.left() + m.right());
        return hint;
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that is dragged off the tile and let go outside opens nothing. The base handler
        // still runs after m_open, so opening must not delete the tile.
        if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
        HudPanel::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space)
            m_open();
        else
            HudPanel::keyPressEvent(event);
    }

private:
    DietScreen::Tile m_tile;
    std::function<void()> m_open;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    QFont m_titleFont;
    int m_wordWidth = 0;
};

} // namespace

// The list is built once, on the first call. Its order is the order of the tiles on the hub and
// also the index into m_tiles, which tileWidget relies on. The English texts are the keys handed
// to t, so changing one here also changes what is looked up.
const std::vector<DietScreen::Tile>& DietScreen::tiles()
{
    static const std::vector<Tile> t{
        {"Auto Menu", "A balanced day menu made for you", "restaurant_menu", Opens::Menu},
        {"Log what I ate", "Record the day's real meals", "edit_note", Opens::Intake},
        {"Diet & workout plans", "Your saved menus and routines", "assignment", Opens::Plans},
        {"Progress", "Weight, calories and nutrients over time", "trending_up", Opens::Progress},
        {"Dishes", "Veg dishes from every region", "ramen_dining", Opens::Dishes},
        {"Groceries", "The family's shopping list", "shopping_cart", Opens::Groceries},
        {"Water & drinks", "Water, drinks, fruit, snacks, detox", "water_drop", Opens::Water},
        {"Sweeteners", "Which sweetener suits you", "icecream", Opens::Sweeteners},
    };
    return t;
}

DietScreen::DietScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);
    // The order of adding fixes the indexes that refresh uses: the card must go in first, the
    // hub's list second.
    m_card = new SignInCard(ctx, m_stack);
    m_stack->addWidget(m_card);

    // The hub's column is the one of the other tabs' pages: at most 900 wide and centred, on the backdrop.
    m_chipBox = new QWidget;
    // No pointer to this layout is kept: rebuildChips and chips reach it through m_chipBox.
    new FlowLayout(m_chipBox, 8, 8);
    auto* grid = new QWidget;
    grid->setObjectName(QStringLiteral("tiles"));
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    grid->setSizePolicy(policy);
    m_grid = new ResponsiveGridLayout(0, 12, grid);
    m_grid->setColumnSteps(kHubColumns);
    m_grid->setWideTiles(ResponsiveGridLayout::WideTiles::FewerColumns);
    for (const Tile& tile : tiles()) {
        // The lambda copies the enum value, and the page that open returns is dropped here.
        auto* w = new DietTile(
            tile, [this, opens = tile.opens] { open(opens); }, grid);
        m_grid->addWidget(w);
        m_tiles << w;
    }
    auto* list = new PageList({m_chipBox, grid}, 16, m_stack);
    m_hub = list->widget();
    m_stack->addWidget(list);

    // The two signals may come close together for one event; the second costs little, as
    // rebuildChips returns early when nothing shown has changed. The first refresh comes last
    // because it uses the stack, the chip box and the hub.
    connect(m_ctx.session, &Session::changed, this, &DietScreen::refresh);
    connect(m_ctx.records, &RecordsStore::changed, this, &DietScreen::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &DietScreen::retranslate);
    refresh();
}

DietScreen::State DietScreen::state() const
{
    return m_ctx.session->signedIn() ? State::Hub : State::SignedOut;
}

void DietScreen::refresh()
{
    // While signed out the chips are left as they were; the next sign-in compares them with the
    // new subjects and rebuilds them if they differ.
    m_stack->setCurrentIndex(state() == State::Hub ? 1 : 0);
    if (state() == State::Hub)
        rebuildChips();
}

void DietScreen::retranslate()
{
    // The cast holds because the constructor puts nothing but DietTile widgets in m_tiles; the
    // header can't name that type, which is local to this file.
    for (QWidget* w : m_tiles)
        static_cast<DietTile*>(w)->retranslate();
    // A built key contains its separators and so is never empty, which makes the cleared one force
    // a rebuild, even if the hub is next shown much later.
    m_chipsShown.clear();
    refresh();
}

void DietScreen::rebuildChips()
{
    const RecordsStore& records = *m_ctx.records;
    const Json subjects = records.subjects();
    // The chips change only with the people, their names or the chosen one.
    const QString shown = json::dump(subjects) + u'|' + records.subject() + u'|' + appLang();
    // Returning here keeps the chip widgets, and with them the keyboard focus, through
    // notifications that change nothing on show.
    if (shown == m_chipsShown)
        return;
    m_chipsShown = shown;
    QLayout* flow = m_chipBox->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // A chip may be the sender of the click being handled: delete it once the event is done.
        if (QWidget* w = item->widget()) {
            // Deletion waits for the event loop, so the old chip is hidden now or it would stay
            // visible beside the new ones.
            w->hide();
            w->deleteLater();
        }
        // takeAt hands the item over to the caller, and deleting it leaves its widget alone.
        delete item;
    }
    m_chipBox->setVisible(subjects.size() > 1);
    // The chips move the grid, not its tiles: the tiles' glow is painted again where it is now.
    QTimer::singleShot(0, m_hub, [hub = m_hub] { hub->update(); });
    if (subjects.size() <= 1)
        return;
    for (const Json& s : subjects) {
        const QString key = json::str(s, "key");
        QString name = json::text(s, "name");
        if (key == u"self")
            name += QStringLiteral(" (") + t("me") + u')';
        QPushButton* chip = makeChip(name, true, m_chipBox);
        chip->setObjectName(QStringLiteral("subject"));
        // The key travels with the chip, so the click handler can compare all chips without
        // holding pointers to them.
        chip->setProperty("subjectKey", key);
        chip->setChecked(key == records.subject());
        connect(chip, &QPushButton::clicked, this, [this, key](bool) {
            // A click on the chosen chip keeps it chosen; the store notifies with the summary it reads.
            for (QPushButton* c : chips())
                c->setChecked(c->property("subjectKey").toString() == key);
            // This comes last: the store's notification can lead back to rebuildChips, which takes
            // these very chips away.
            m_ctx.records->pick(key);
        });
        flow->addWidget(chip);
    }
    // The group is read back from the layout, so every chip must have been added first.
    a11y::setChoiceGroup(chips());
}

// Reads the layout rather than a list of its own, so chips that wait for deletion are already left
// out.
QList<QPushButton*> DietScreen::chips() const
{
    QList<QPushButton*> out;
    QLayout* flow = m_chipBox->layout();
    for (int i = 0; i < flow->count(); ++i) {
        if (auto* b = qobject_cast<QPushButton*>(flow->itemAt(i)->widget()))
            out << b;
    }
    return out;
}

// Goes by width alone: 900 gives 4, 899 gives 3 and 559 gives 2. The live grid, asked through
// columns, may have fewer because of long words.
int DietScreen::columnsFor(int width)
{
    return ResponsiveGridLayout::columnsFor(width, kHubColumns);
}

int DietScreen::columns() const
{
    return m_grid->columns();
}

// Finds the entry in tiles() and takes the widget at the same index: Opens::Water is entry 6, so
// m_tiles[6].
QWidget* DietScreen::tileWidget(Opens opens) const
{
    for (size_t i = 0; i < tiles().size(); ++i) {
        if (tiles()[i].opens == opens)
            return m_tiles[static_cast<qsizetype>(i)];
    }
    return nullptr;
}

Page* DietScreen::open(Opens opens)
{
    PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this);
    // Checked before a page is made, so that none is left without an owner.
    if (!host)
        return nullptr;
    Page* page = nullptr;
    // A new value of Opens needs a case here as well as an entry in tiles(); without the case page
    // stays null, nothing is pushed and the caller gets null.
    switch (opens) {
    case Opens::Menu:
        page = new MenuScreen(m_ctx);
        break;
    case Opens::Intake:
        page = new IntakeScreen(m_ctx);
        break;
    case Opens::Plans:
        page = new PlansScreen(m_ctx);
        break;
    case Opens::Progress:
        page = new StudyScreen(m_ctx);
        break;
    case Opens::Water:
        page = new WaterScreen(m_ctx);
        break;
    case Opens::Sweeteners:
        page = new SweetenersScreen(m_ctx);
        break;
    case Opens::Dishes:
        page = new DishesScreen(m_ctx);
        break;
    case Opens::Groceries:
        page = new GroceriesScreen(m_ctx);
        break;
    }
    if (page)
        host->push(page);
    return page;
}
