/*
 * Loads the food data, then lets the user narrow it by text and category and open one food in a
 * sheet. load() leads to build(), which makes the index and the chips in the current language and
 * ends in refilter(); a change of language runs build() again. The search field and the chips only
 * store their value and call refilter(), which derives the listed foods, the count and the visible
 * page from m_search and m_category. Both values are kept while no data is there, so a filter set
 * early takes effect once build() has run.
 */
#include "screens/nutrition/FoodsScreen.h"

#include "context/AppContext.h"
#include "engine/nutrition/HealthData.h"
#include "i18n/I18n.h"
#include "screens/nutrition/FoodList.h"
#include "screens/nutrition/FoodSheet.h"
#include "widgets/Access.h"
#include "widgets/ChipRow.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/FlowLayout.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"

#include <QAction>
#include <QCoreApplication>
#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// These are indices into m_stack, so they must follow the order in which the constructor adds its
// pages.
enum Page { LoadingPage, FailedPage, ReadyPage };
constexpr int kSide = 16;      // space left and right of the column
constexpr int kMaxWidth = 900; // the column's widest

} // namespace

FoodsScreen::FoodsScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_stack->addWidget(new LoadingView(argb(hud::Accent), m_stack));
    m_failedView = new RetryView(m_stack);
    m_stack->addWidget(m_failedView);
    connect(m_failedView, &RetryView::retry, this, &FoodsScreen::retry);

    m_view = new QWidget(m_stack);
    m_stack->addWidget(m_view);
    auto* page = new QVBoxLayout(m_view);
    page->setContentsMargins(0, 0, 0, 0);
    page->setSpacing(0);

    // The search stays at the top; the chips, the count and the cards scroll together under it, so every
    // category chip can wrap into view however narrow the window is.
    auto* searchRow = new QHBoxLayout;
    searchRow->setContentsMargins(kSide, 16, kSide, 12);
    m_searchEdit =
        new IconLineEdit(icon(QStringLiteral("search"), QColor::fromRgba(hudTheme().palette.muted), 20), m_view);
    m_searchEdit->setObjectName(QStringLiteral("search"));
    m_searchEdit->setMaximumWidth(kMaxWidth);
    m_searchEdit->setClearButtonEnabled(true);
    // textChanged fires for typing and for setText() alike, and setSearch() depends on both.
    connect(m_searchEdit, &QLineEdit::textChanged, this, &FoodsScreen::setSearch);
    searchRow->addWidget(m_searchEdit);
    page->addLayout(searchRow);
    auto* chipRowBox = new QHBoxLayout;
    chipRowBox->setContentsMargins(kSide, 0, kSide, 8);
    // This row stands outside the scroll area, directly under the search. It stays hidden until
    // placeChips() decides that the chips belong in it.
    m_chipRow = new ChipRow(m_view);
    m_chipRow->setMaximumWidth(kMaxWidth);
    m_chipRow->hide();
    chipRowBox->addWidget(m_chipRow);
    page->addLayout(chipRowBox);

    m_scroll = new QScrollArea(m_view);
    m_scroll->setObjectName(QStringLiteral("foodsScroll"));
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setWidgetResizable(true);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("transparent"));
    m_area = new QHBoxLayout(area);
    m_area->setContentsMargins(kSide, 0, kSide, 24);
    auto* inner = new QWidget(area);
    inner->setMaximumWidth(kMaxWidth);
    m_area->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    m_scroll->setWidget(area);
    area->setAutoFillBackground(false); // setWidget made it opaque; the backdrop shows through
    page->addWidget(m_scroll, 1);
    // The scroll bar takes its width from the right margin, so the cards keep the search field's edges.
    m_scroll->verticalScrollBar()->installEventFilter(this);

    m_chips = new QWidget(inner);
    m_chips->setObjectName(QStringLiteral("categories"));
    new FlowLayout(m_chips, 8, 8);
    m_chips->layout()->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_chips);

    m_count = new TextLabel(QString(), hudTheme().text.labelMedium, inner);
    m_count->setObjectName(QStringLiteral("count"));
    column->addWidget(m_count);

    m_results = new QStackedWidget(inner);
    m_list = new FoodListView(m_results);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_model = new FoodListModel(m_list);
    m_list->setModel(m_model);
    m_list->installEventFilter(this);
    m_list->setItemDelegate(new FoodCardDelegate(m_list));
    // Enter opens a food too; where the style activates on a single click, that click is the activation.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
            openRow(index.row());
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    // The list does not scroll itself: the page does, and follows the current card.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // The rectangle is in the coordinates of the list's viewport, while ensureVisible() wants
        // those of the scrolled widget, hence the mapping below.
        const QRect r = m_list->visualRect(index);
        if (!r.isValid())
            return;
        const QPoint top = m_list->viewport()->mapTo(m_scroll->widget(), r.topLeft());
        // Aims at the middle of the card with a margin of half its height plus 8. For a card 100
        // high that is 58 either way, so the whole card comes into view with 8 to spare above and
        // below.
        m_scroll->ensureVisible(top.x(), top.y() + r.height() / 2, 0, r.height() / 2 + 8);
    });
    m_results->addWidget(m_list);
    m_empty = new EmptyState(QStringLiteral("no_food"), QString(), m_results);
    m_results->addWidget(m_empty);
    column->addWidget(m_results);
    column->addStretch(1);

    connect(&AppLang::instance(), &AppLang::changed, this, &FoodsScreen::build);
    m_stack->setCurrentIndex(LoadingPage);
    load();
}

FoodsScreen::~FoodsScreen() = default;

FoodsScreen::State FoodsScreen::state() const
{
    // Data wins over the failure flag, and having neither means that a load is still running.
    return m_data ? State::Ready : m_failed ? State::Failed : State::Loading;
}

void FoodsScreen::retry()
{
    load();
}

void FoodsScreen::load()
{
    // Data that has arrived is never loaded again, so the pointer handed to the model and to open
    // sheets stays the current one.
    if (m_data)
        return;
    // Cleared before the new attempt, so state() reports Loading again and a language change
    // meanwhile shows the loading page, not the failed one.
    m_failed = false;
    m_stack->setCurrentIndex(LoadingPage);
    // With this as the context the callback is dropped if the screen is destroyed before the load
    // ends.
    QCoro::connect(HealthData::load(m_ctx.content), this,
                   [this](const Result<std::shared_ptr<const HealthData>>& loaded) {
                       // retry() can start a second load while another is under way. The first
                       // success is kept, and a later result, good or bad, is ignored.
                       if (m_data)
                           return;
                       if (loaded) {
                           m_data = loaded.value();
                       } else {
                           m_failed = true;
                       }
                       build();
                   });
}

void FoodsScreen::build()
{
    // Set before the check for data, as the failed page needs its texts exactly when there is
    // none.
    m_failedView->setTexts(t("Could not load the foods."), t("Try again"));
    if (!m_data) {
        m_stack->setCurrentIndex(m_failed ? FailedPage : LoadingPage);
        return;
    }
    m_searchEdit->setPlaceholderText(t("Search foods"));
    m_searchEdit->setAccessibleName(t("Search foods"));
    m_empty->setText(t("No food matches."));
    // Names are matched and sorted in the current language, so the index goes with it.
    m_index.emplace(*m_data, [](const QString& s) { return t(s); });

    QLayout* flow = m_chips->layout();
    // takeAt() hands over the layout item, which must be deleted here. The chip it refers to is a
    // separate object and is dealt with below.
    while (QLayoutItem* item = flow->takeAt(0))
        delete item;
    m_chipRow->takeChips();
    for (QPushButton* chip : std::as_const(m_chipList)) {
        // A chip may be the sender of the click being handled: it goes once the event is done.
        chip->hide();
        chip->deleteLater();
    }
    m_chipList.clear();
    auto addChip = [this](const QString& text, const QString& category) {
        // The untranslated category travels with the chip, both as the property syncChips()
        // compares and as the value the click passes on. The translated text is only shown, so the
        // filter does not depend on the language.
        QPushButton* chip = makeChip(text, true, m_chips);
        chip->setProperty("category", category);
        connect(chip, &QPushButton::clicked, this, [this, category] { setCategory(category); });
        m_chipList << chip;
    };
    // The empty category stands for all foods. It equals the initial m_category, so this chip is
    // the one checked at first.
    addChip(t("All"), QString());
    for (const QString& c : m_data->foodCategories())
        addChip(t(c), c);
    // Forced, because the chips are new and belong to no layout yet, even if the choice between
    // row and wrapping is the same as before.
    placeChips(true);
    a11y::setChoiceGroup(m_chipList);
    m_stack->setCurrentIndex(ReadyPage);
    // Besides listing the foods, this checks the chip of the category chosen earlier, which the
    // new chips do not know about.
    refilter();
}

void FoodsScreen::setSearch(const QString& text)
{
    // The field is the one source of the text. A call from code changes the field first, and the
    // nested call then finds both equal and does the filtering, so the list is filtered once.
    if (m_searchEdit->text() != text) {
        m_searchEdit->setText(text); // comes back here through textChanged
        return;
    }
    m_search = text;
    refilter();
}

void FoodsScreen::setCategory(const QString& category)
{
    m_category = category;
    refilter();
}

void FoodsScreen::syncChips()
{
    // Sets every chip from m_category, whatever state a click has left it in.
    for (QPushButton* chip : std::as_const(m_chipList))
        chip->setChecked(chip->property("category").toString() == m_category);
}

void FoodsScreen::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeChips();
}

void FoodsScreen::placeChips(bool force)
{
    if (m_chipList.isEmpty())
        return;
    const QList<QWidget*> chips(m_chipList.cbegin(), m_chipList.cend());
    // The width the chips can use: a screen 600 wide leaves 568, and one 1000 wide is held to 900.
    const int room = std::min(kMaxWidth, width() - 2 * kSide);
    // Before the screen has a width no wrapping can be measured, so the chips count as fitting.
    const bool inRow = width() > 0 && ChipRow::wrappedRows(chips, room) > 3;
    // Runs on every resize, so the chips are moved only when the layout has to change, unless the
    // caller forces it.
    if (inRow == m_chipsInRow && !force)
        return;
    m_chipsInRow = inRow;
    QLayout* flow = m_chips->layout();
    while (QLayoutItem* item = flow->takeAt(0))
        delete item;
    m_chipRow->takeChips();
    for (QWidget* chip : chips) {
        if (inRow) {
            m_chipRow->addChip(chip);
        } else {
            // setParent() hides a widget when it moves it, which is why show() follows.
            chip->setParent(m_chips);
            flow->addWidget(chip);
            chip->show();
        }
    }
    m_chipRow->setVisible(inRow);
    m_chips->setVisible(!inRow);
    // The name goes with the chips, to whichever of the two holds them now.
    m_chipRow->setObjectName(inRow ? QStringLiteral("categories") : QString());
    m_chips->setObjectName(inRow ? QString() : QStringLiteral("categories"));
}

bool FoodsScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Only watches these events and lets them pass on, since the bar must still handle them
    // itself.
    if (watched == m_scroll->verticalScrollBar() && (event->type() == QEvent::Show || event->type() == QEvent::Hide))
        alignWithSearch();
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        // Typing in the list types into the search, as the list has nothing else to do with letters.
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        // Space and shortcuts with Ctrl, Alt or Meta stay with the list; Shift is allowed, so
        // capitals reach the search.
        if (!text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
            m_searchEdit->setFocus(Qt::OtherFocusReason);
            // Moves the cursor to the end without selecting, so the letter is added to the
            // existing text. The event is then sent on to the field and must not reach the list as
            // well.
            m_searchEdit->end(false);
            QCoreApplication::sendEvent(m_searchEdit, event);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FoodsScreen::alignWithSearch()
{
    QScrollBar* bar = m_scroll->verticalScrollBar();
    // isVisibleTo() asks about the bar within the scroll area, so the answer also holds while the
    // whole screen is hidden. A bar 10 wide leaves a right margin of 6, and one wider than 16
    // leaves 0.
    const int taken = bar->isVisibleTo(m_scroll) ? bar->sizeHint().width() : 0;
    const QMargins m = m_area->contentsMargins();
    m_area->setContentsMargins(m.left(), m.top(), std::max(0, kSide - taken), m.bottom());
}

void FoodsScreen::refilter()
{
    // Without an index there is nothing to filter; build() calls this again after making one.
    if (!m_index)
        return;
    syncChips();
    m_listed = m_index->filter(m_search, m_category);
    // The model and m_listed are replaced together, because openRow() uses a row of the list as a
    // position in m_listed.
    m_model->setFoods(m_data, m_listed);
    const QString n = QString::number(m_listed.size());
    m_count->setText((m_listed.size() == 1 ? tf("{n} food", {{QStringLiteral("n"), n}})
                                           : tf("{n} foods", {{QStringLiteral("n"), n}})) +
                     QStringLiteral(" · ") + t("per 100 g"));
    // The list is read as the line over it says: how many foods it holds.
    m_list->setAccessibleName(m_count->text());
    m_results->setCurrentWidget(m_listed.empty() ? static_cast<QWidget*>(m_empty) : m_list);
}

FoodSheet* FoodsScreen::openRow(int row)
{
    // The row is a position in the filtered list, not in the data. If m_listed is {7, 3}, row 1
    // opens food 3, and row 2 opens nothing.
    if (!m_data || row < 0 || row >= static_cast<int>(m_listed.size()))
        return nullptr;
    // The host from the context comes first, then the one found from this widget. With neither, no
    // sheet is made and the caller gets null.
    PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this);
    if (!host)
        return nullptr;
    auto* sheet = new FoodSheet(m_data, m_listed[static_cast<size_t>(row)]);
    host->showSheet(sheet);
    return sheet;
}
