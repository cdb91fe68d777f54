#include "screens/nutrition/FoodsScreen.h"

#include "app/AppContext.h"
#include "engine/nutrition/HealthData.h"
#include "i18n/I18n.h"
#include "screens/nutrition/FoodList.h"
#include "screens/nutrition/FoodSheet.h"
#include "widgets/Common.h"
#include "widgets/EmptyState.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"

#include <QAction>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QVBoxLayout>

namespace {

enum Page { LoadingPage, FailedPage, ReadyPage };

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
    auto* outer = new QHBoxLayout(m_view);
    outer->setContentsMargins(16, 16, 16, 0);
    auto* inner = new QWidget(m_view);
    inner->setMaximumWidth(900);
    outer->addWidget(inner);
    auto* column = new QVBoxLayout(inner);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);

    m_searchEdit = new QLineEdit(inner);
    m_searchEdit->setObjectName(QStringLiteral("search"));
    m_searchEdit->setClearButtonEnabled(true);
    m_searchEdit->addAction(icon(QStringLiteral("search"), QColor::fromRgba(hudTheme().palette.muted), 20),
                            QLineEdit::LeadingPosition);
    connect(m_searchEdit, &QLineEdit::textChanged, this, &FoodsScreen::setSearch);
    column->addWidget(m_searchEdit);

    // The category chips in one row that scrolls sideways.
    auto* chipScroll = m_chipScroll = new QScrollArea(inner);
    chipScroll->setFrameShape(QFrame::NoFrame);
    chipScroll->setWidgetResizable(true);
    chipScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    chipScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    chipScroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    chipScroll->viewport()->setAutoFillBackground(false);
    m_chips = new QWidget;
    auto* chipRow = new QHBoxLayout(m_chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    chipScroll->setWidget(m_chips);
    m_chips->setAutoFillBackground(false); // setWidget made it opaque; the backdrop shows through
    column->addWidget(chipScroll);

    m_count = new TextLabel(QString(), hudTheme().text.labelMedium, inner);
    m_count->setObjectName(QStringLiteral("count"));
    column->addWidget(m_count);

    m_results = new QStackedWidget(inner);
    m_list = new QListView(m_results);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setMouseTracking(true);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setStyleSheet(QStringLiteral("QListView { background: transparent; border: none; }"));
    m_model = new FoodListModel(m_list);
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FoodCardDelegate(m_list));
    // Enter opens a food too; where the style activates on a single click, that click is the activation.
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!m_list->style()->styleHint(QStyle::SH_ItemView_ActivateItemOnSingleClick, nullptr, m_list))
            openRow(index.row());
    });
    connect(m_list, &QListView::activated, this, [this](const QModelIndex& index) { openRow(index.row()); });
    m_results->addWidget(m_list);
    m_empty = new EmptyState(QStringLiteral("no_food"), QString(), m_results);
    m_results->addWidget(m_empty);
    column->addWidget(m_results, 1);

    connect(&AppLang::instance(), &AppLang::changed, this, &FoodsScreen::build);
    m_stack->setCurrentIndex(LoadingPage);
    load();
}

FoodsScreen::~FoodsScreen() = default;

FoodsScreen::State FoodsScreen::state() const
{
    return m_data ? State::Ready : m_failed ? State::Failed : State::Loading;
}

void FoodsScreen::retry()
{
    load();
}

void FoodsScreen::load()
{
    if (m_data)
        return;
    m_failed = false;
    m_stack->setCurrentIndex(LoadingPage);
    QCoro::connect(HealthData::load(m_ctx.content), this,
                   [this](const Result<std::shared_ptr<const HealthData>>& loaded) {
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
    m_failedView->setTexts(t("Could not load the foods."), t("Try again"));
    if (!m_data) {
        m_stack->setCurrentIndex(m_failed ? FailedPage : LoadingPage);
        return;
    }
    m_searchEdit->setPlaceholderText(t("Search foods"));
    m_empty->setText(t("No food matches."));
    // Names are matched and sorted in the current language, so the index goes with it.
    m_index.emplace(*m_data, [](const QString& s) { return t(s); });

    auto* row = static_cast<QHBoxLayout*>(m_chips->layout());
    while (QLayoutItem* item = row->takeAt(0)) {
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    auto addChip = [this, row](const QString& text, const QString& category) {
        QPushButton* chip = makeChip(text, true, m_chips);
        chip->setProperty("category", category);
        connect(chip, &QPushButton::clicked, this, [this, category] { setCategory(category); });
        row->addWidget(chip);
    };
    addChip(t("All"), QString());
    for (const QString& c : m_data->foodCategories())
        addChip(t(c), c);
    row->addStretch(1);
    m_chipScroll->setFixedHeight(m_chips->sizeHint().height() +
                                 m_chipScroll->horizontalScrollBar()->sizeHint().height() + 4);
    m_stack->setCurrentIndex(ReadyPage);
    refilter();
}

void FoodsScreen::setSearch(const QString& text)
{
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
    for (QPushButton* chip : m_chips->findChildren<QPushButton*>())
        chip->setChecked(chip->property("category").toString() == m_category);
}

void FoodsScreen::refilter()
{
    if (!m_index)
        return;
    syncChips();
    m_listed = m_index->filter(m_search, m_category);
    m_model->setFoods(m_data, m_listed);
    m_count->setText(QString::number(m_listed.size()) + QLatin1Char(' ') + t("foods") + QStringLiteral(" · ") +
                     t("per 100 g"));
    m_results->setCurrentWidget(m_listed.empty() ? static_cast<QWidget*>(m_empty) : m_list);
}

FoodSheet* FoodsScreen::openRow(int row)
{
    if (!m_data || row < 0 || row >= static_cast<int>(m_listed.size()))
        return nullptr;
    PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this);
    if (!host)
        return nullptr;
    auto* sheet = new FoodSheet(m_data, m_listed[static_cast<size_t>(row)]);
    host->showSheet(sheet);
    return sheet;
}
