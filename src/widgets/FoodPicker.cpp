/*
 * Shows a modal dialog that filters a food table by typed text and hands back one food with a
 * portion in grams. Foods are passed around as positions in the table: the dialog keeps the
 * positions that have a name, refiltering narrows them to the listed ones, and the list model
 * turns a row back into a food for the delegate to draw. The choice itself is kept as a food id,
 * because rows change with each query. A language change rebuilds the lower-cased names and then
 * filters again, in that order. The result is stored before the dialog is accepted, so that the
 * finished handler can read it.
 */
#include "widgets/FoodPicker.h"

#include "i18n/I18n.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAbstractListModel>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

// Maps list rows to positions in the food table and reads the texts from the table on demand. The
// table is held by reference, so it must outlive every call to data(); the dialog's shared pointer
// sees to that.
class FoodPickerModel final : public QAbstractListModel
{
public:
    enum Role { SubtitleRole = Qt::UserRole + 1, PositionRole };

    explicit FoodPickerModel(const VexoFoods& foods, QObject* parent)
        : QAbstractListModel(parent)
        , m_foods(foods)
    {}

    // The reset makes the view forget its current row and selection without a currentChanged
    // signal, so the caller has to put the highlight back, as refilter() does.
    void setRows(const std::vector<int>& rows)
    {
        beginResetModel();
        m_rows = rows;
        endResetModel();
    }
    void retranslate()
    {
        if (!m_rows.empty())
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        // Two steps: the row picks a table position, and the position picks the food. With rows
        // {0, 5}, row 1 is the food at position 5.
        const int position = m_rows[static_cast<size_t>(index.row())];
        const Json& food = m_foods.foods()[static_cast<size_t>(position)];
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return t(VexoFoods::nameOf(food));
        case SubtitleRole: {
            const double kcal = m_foods.kcalPer100(food);
            // The clamp keeps the value inside what llround can return, since the result for a
            // larger one is unspecified. Halves round away from zero: 51.5 is shown as 52.
            return QString(t(VexoFoods::categoryOf(food)) + QStringLiteral(" · ") +
                           QString::number(static_cast<qint64>(std::llround(std::clamp(kcal, -1e15, 1e15)))) +
                           QStringLiteral(" kcal / 100 g"));
        }
        case PositionRole:
            return position;
        default:
            return {};
        }
    }

private:
    const VexoFoods& m_foods;
    std::vector<int> m_rows;
};

namespace {

// Space above and below a row's text. sizeHint() adds it twice and paint() takes it off twice, so
// both must use the same value.
constexpr int kPad = 8;

// A dense row: the name over the category and energy, both cut with an ellipsis; the selected row tinted.
class FoodRowDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The fonts are chosen for the text they show, so the height is worked out for each row and
    // may differ between rows. It has to use the same fonts and line heights as paint(), or the
    // subtitle is cut or leaves a gap.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString sub = index.data(FoodPickerModel::SubtitleRole).toString();
        const HudTheme& theme = hudTheme();
        return QSize(option.rect.width(), lineHeightFor(fontForText(theme.text.bodyLarge.font(), name), name) +
                                              lineHeightFor(fontForText(theme.text.bodySmall.font(), sub), sub) +
                                              2 * kPad);
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const HudTheme& theme = hudTheme();
        const QString name = index.data(Qt::DisplayRole).toString();
        const QString sub = index.data(FoodPickerModel::SubtitleRole).toString();
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        const QColor accent = QColor::fromRgba(theme.palette.accent);
        const bool selected = option.state & QStyle::State_Selected;
        const bool hot = option.state & QStyle::State_MouseOver;
        if (selected || hot) {
            p->setPen(selected ? QPen(withAlpha(accent, 0.7), 1) : Qt::NoPen);
            p->setBrush(withAlpha(accent, selected ? 0.18 : 0.08));
            // The half-pixel inset centres the 1-pixel outline on whole pixels, which keeps it
            // sharp and inside the row.
            p->drawRoundedRect(QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        }
        const QRect inner = option.rect.adjusted(12, kPad, -12, -kPad);
        const QFont nf = fontForText(theme.text.bodyLarge.font(), name);
        const int nh = lineHeightFor(nf, name);
        p->setFont(nf);
        p->setPen(selected ? accent : QColor::fromRgba(theme.palette.onSurface));
        p->drawText(QRect(inner.left(), inner.top(), inner.width(), nh), Qt::AlignLeft | Qt::AlignVCenter,
                    QFontMetrics(nf).elidedText(name, Qt::ElideRight, inner.width()));
        const QFont sf = fontForText(theme.text.bodySmall.font(), sub);
        p->setFont(sf);
        p->setPen(QColor::fromRgba(theme.palette.muted));
        // The subtitle gets what the name's line leaves, which is its own line height when the row
        // is as tall as sizeHint() asked for.
        p->drawText(QRect(inner.left(), inner.top() + nh, inner.width(), inner.height() - nh),
                    Qt::AlignLeft | Qt::AlignTop, QFontMetrics(sf).elidedText(sub, Qt::ElideRight, inner.width()));
        p->restore();
    }
};

} // namespace

FoodPickerDialog::FoodPickerDialog(std::shared_ptr<const VexoFoods> foods, QWidget* parent)
    : HudDialog(parent)
    , m_foods(std::move(foods))
{
    Q_ASSERT(m_foods);
    setModal(true);
    const HudTheme& theme = hudTheme();

    const std::vector<Json>& all = m_foods->foods();
    for (size_t i = 0; i < all.size(); ++i) {
        // A food without a name cannot be found or told apart; it still counts in totals by its id.
        if (!VexoFoods::nameOf(all[i]).isEmpty())
            m_named.push_back(static_cast<int>(i));
    }

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 22, 24, 18);
    column->setSpacing(14);
    m_heading = new TextLabel({}, theme.text.titleLarge, this);
    m_heading->setMaxLines(2);
    column->addWidget(m_heading);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(8);
    m_search = new IconLineEdit(icon(QStringLiteral("search"), QColor::fromRgba(theme.palette.muted), 20), body);
    m_search->setObjectName(QStringLiteral("search"));
    m_search->setClearButtonEnabled(true);
    bodyLayout->addWidget(m_search);
    m_list = new QListView(body);
    m_list->setObjectName(QStringLiteral("foods"));
    m_list->setFrameShape(QFrame::NoFrame);
    // Row heights depend on each row's text, so the view must not take the first row's height for
    // all of them.
    m_list->setUniformItemSizes(false);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setMouseTracking(true);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setItemDelegate(new FoodRowDelegate(m_list));
    m_model = new FoodPickerModel(*m_foods, this);
    m_list->setModel(m_model);
    bodyLayout->addWidget(m_list, 1);
    m_portionLabel = new TextLabel({}, theme.text.bodySmall, body);
    m_portionLabel->setColor(QColor::fromRgba(theme.palette.muted));
    m_portionLabel->setMaxLines(1);
    bodyLayout->addWidget(m_portionLabel);
    m_portion = new QLineEdit(QString::number(defaultGrams, 'f', 0), body);
    m_portion->setObjectName(QStringLiteral("portion"));
    // This only advises on-screen keyboards; other text can still get in, and add() decides
    // whether the portion is usable.
    m_portion->setInputMethodHints(Qt::ImhFormattedNumbersOnly);
    bodyLayout->addWidget(m_portion);
    column->addWidget(body, 1);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addStretch(1);
    m_cancel = new QPushButton(this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    setHudRole(m_cancel, HudRole::Text);
    // Push buttons in a dialog are auto-default and would become the default on getting the focus;
    // turning that off here keeps Enter from cancelling because Cancel had the focus.
    m_cancel->setAutoDefault(false);
    m_add = new QPushButton(this);
    m_add->setObjectName(QStringLiteral("add"));
    m_add->setDefault(true);
    m_add->setEnabled(false);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &FoodPickerDialog::add);
    connect(m_search, &QLineEdit::textChanged, this, &FoodPickerDialog::refilter);
    connect(m_list, &QListView::clicked, this, [this](const QModelIndex& index) { selectRow(index.row()); });
    // Moving through the list with the keyboard selects as a tap does.
    connect(m_list->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& index) {
        // An invalid index means that there is no current row any more; the food selected before
        // is kept.
        if (index.isValid())
            selectRow(index.row());
    });
    connect(&AppLang::instance(), &AppLang::changed, this, &FoodPickerDialog::retranslate);

    // Fills in the texts and the first listing. It has to come before fitToWindow(), which
    // measures the heading and the Add button with their texts.
    retranslate();
    fitToWindow();
    m_search->setFocus(Qt::OtherFocusReason);
}

FoodPickerDialog::~FoodPickerDialog() = default;

void FoodPickerDialog::fitToWindow()
{
    // The body is 420 by 440 where the window has room for it, and shrinks with a small window.
    const QWidget* window = parentWidget() ? parentWidget()->window() : nullptr;
    const QMargins m = layout()->contentsMargins();
    // The height of everything but the body: the margins, the heading, the button row and the two
    // gaps between the three parts of the column.
    const int chrome =
        m.top() + m.bottom() + m_heading->heightForWidth(420) + 2 * layout()->spacing() + m_add->sizeHint().height();
    int w = 420 + m.left() + m.right();
    int h = 440 + chrome;
    if (window) {
        // Leaves 32 pixels of the window free in total, but never goes below the floor. The full
        // width is 420 + 24 + 24 = 468; a window 400 wide gives 368, and one 300 wide gives 280
        // rather than 268, so the floor can win over the margin.
        w = std::max(280, std::min(w, window->width() - 32));
        h = std::max(320, std::min(h, window->height() - 32));
    }
    resize(w, h);
}

void FoodPickerDialog::retranslate()
{
    setWindowTitle(t("Add a food"));
    m_heading->setText(t("Add a food"));
    m_search->setPlaceholderText(t("Search foods"));
    m_search->setAccessibleName(t("Search foods"));
    m_list->setAccessibleName(t("Foods"));
    m_portionLabel->setText(t("Portion (g)"));
    m_portion->setAccessibleName(t("Portion (g)"));
    m_cancel->setText(t("Cancel"));
    m_add->setText(t("Add"));
    // Matching looks at the names in the current language too.
    m_lowerName.clear();
    m_lowerShown.clear();
    // Both lists get one entry for each entry of m_named, in the same order, because refilter()
    // uses one index for all three.
    for (int position : m_named) {
        const QString name = VexoFoods::nameOf(m_foods->foods()[static_cast<size_t>(position)]);
        m_lowerName.push_back(name.toLower());
        m_lowerShown.push_back(t(name).toLower());
    }
    // The old matches were made with the previous language's names, and the model reset also makes
    // the view read its texts again.
    refilter();
}

void FoodPickerDialog::refilter()
{
    // Lower-cased, not trimmed: a blank typed after a word asks for the word followed by a blank.
    const QString query = m_search->text().toLower();
    m_listed.clear();
    for (size_t i = 0; i < m_named.size(); ++i) {
        // A match anywhere in the name counts, and an empty query lists every named food. If
        // m_named is {0, 2, 5} for Banana, Milk and Mango, the query "an" gives m_listed {0, 5}.
        if (query.isEmpty() || m_lowerName[i].contains(query) || m_lowerShown[i].contains(query))
            m_listed.push_back(m_named[i]);
    }
    m_model->setRows(m_listed);
    if (!m_selected)
        return;
    // Finds the selected food again by id, as its row may have moved. When the query hides it, no
    // row is highlighted, but m_selected stays and add() can still use it.
    for (size_t row = 0; row < m_listed.size(); ++row) {
        if (VexoFoods::idOf(m_foods->foods()[static_cast<size_t>(m_listed[row])]) == *m_selected) {
            m_list->setCurrentIndex(m_model->index(static_cast<int>(row)));
            return;
        }
    }
}

// Takes a row of the current listing, not a table position. A row out of range is ignored and
// leaves the earlier selection as it was.
void FoodPickerDialog::selectRow(int row)
{
    if (row < 0 || row >= static_cast<int>(m_listed.size()))
        return;
    m_selected = VexoFoods::idOf(m_foods->foods()[static_cast<size_t>(m_listed[static_cast<size_t>(row)])]);
    // This emits currentChanged when the row is new, which calls selectRow() once more; that
    // second call sets the same index, emits nothing and so ends the loop.
    m_list->setCurrentIndex(m_model->index(row));
    m_add->setEnabled(true);
}

// Returns false and leaves the dialog open when nothing is selected, the id is not found in the
// table, or the portion text cannot be used.
bool FoodPickerDialog::add()
{
    if (!m_selected)
        return false;
    const Json* food = m_foods->byId(*m_selected);
    const std::optional<double> grams = parsePortion(m_portion->text());
    if (!food || !grams)
        return false;
    // Must be set before accept(), which emits finished; the handler in pickFood() reads the
    // result through picked().
    m_result = PickedFood{*food, *grams};
    accept();
    return true;
}

FoodPickerDialog* pickFood(QWidget* parent, std::shared_ptr<const VexoFoods> foods,
                           std::function<void(std::optional<PickedFood>)> done)
{
    auto* dialog = new FoodPickerDialog(std::move(foods), parent);
    // Deletion is deferred until control is back in the event loop, so the finished handler can
    // still use the dialog. The caller must not use the returned pointer after the dialog has
    // closed.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        // The callback may be empty. Any code other than Accepted is reported as no food.
        if (done)
            done(code == QDialog::Accepted ? dialog->picked() : std::nullopt);
    });
    dialog->open();
    return dialog;
}
