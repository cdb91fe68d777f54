/*
 * Shows foods as a column of painted cards. The model keeps the shared food data and a list of
 * indexes that decides which foods appear and in what order. The delegate works only from the
 * model's texts, for measuring as well as for painting, so sizeHint() and paint() have to agree on
 * fonts and spacing. The view lays out the rows whenever the model is reset and takes their total
 * height as its own.
 */
#include "screens/nutrition/FoodList.h"

#include "engine/nutrition/Foods.h"
#include "engine/nutrition/HealthData.h"
#include "i18n/I18n.h"
#include "widgets/Theme.h"

#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kGap = 8;    // between cards
constexpr int kPad = 14;   // inside a card
constexpr int kKcalW = 76; // the energy column

// The names pass through t(), so the line changes with the language, and so does the key under
// which its row height is kept.
QString subtitleOf(const Food& f)
{
    return t(f.category) + QStringLiteral(" · ") + listValue(f, "protein_g") + QStringLiteral(" g ") + t("protein") +
           QStringLiteral(" · ") + listValue(f, "carbs_g") + QStringLiteral(" g ") + t("carbs") +
           QStringLiteral(" · ") + listValue(f, "fat_g") + QStringLiteral(" g ") + t("fat");
}

// Shared by measuring and painting; a different font in one of them would make the text miss its
// row height.
QFont titleFont(const QString& text)
{
    HudTextStyle s = hudTheme().text.titleSmall;
    s.weight = 600;
    return fontForText(s.font(), text);
}

} // namespace

FoodListModel::FoodListModel(QObject* parent)
    : QAbstractListModel(parent)
{}

// Data and rows change together inside one reset, so the view never pairs old indexes with new
// foods. Each entry must be a valid index into `foods`, as data() does not check it: rows {5, 2}
// list foods[5] first and then foods[2].
void FoodListModel::setFoods(std::shared_ptr<const HealthData> data, std::vector<int> rows)
{
    beginResetModel();
    m_data = std::move(data);
    m_rows = std::move(rows);
    endResetModel();
}

int FoodListModel::rowCount(const QModelIndex& parent) const
{
    // The list is flat, so a valid parent, which would be a food, has no children.
    return parent.isValid() ? 0 : static_cast<int>(m_rows.size());
}

QVariant FoodListModel::data(const QModelIndex& index, int role) const
{
    if (!m_data || !index.isValid() || index.row() >= rowCount())
        return {};
    const int food = m_rows[static_cast<size_t>(index.row())];
    const Food& f = m_data->foods[static_cast<size_t>(food)];
    switch (role) {
    case Qt::DisplayRole:
        return t(f.name);
    case Qt::AccessibleTextRole:
        // A reader hears the row as the eye reads it: the name, the energy and the figures under it.
        return QString(t(f.name) + QStringLiteral(", ") + listValue(f, "kcal") + QStringLiteral(" kcal, ") +
                       subtitleOf(f));
    case SubtitleRole:
        return subtitleOf(f);
    case KcalRole:
        return listValue(f, "kcal");
    case FoodRole:
        // The index into `foods`, not the row in the list, so it can be used on the data directly.
        return food;
    default:
        return {};
    }
}

FoodCardDelegate::FoodCardDelegate(QObject* parent)
    : QStyledItemDelegate(parent)
{}

QSize FoodCardDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(FoodListModel::SubtitleRole).toString();
    // Shaping a line is the costly part of a layout pass, and every keystroke relays the whole list.
    const QString key = name + QChar(0x1F) + sub;
    // Both texts stay on one line, so the height does not depend on the width, and the texts
    // suffice as key while the theme's fonts stay the same. With lines of 20 and 16 the row is 20
    // + 4 + 16 + 28 + 8 = 76 high.
    auto it = m_heights.constFind(key);
    if (it == m_heights.cend())
        it = m_heights.insert(key, lineHeightFor(titleFont(name), name) + 4 +
                                       lineHeightFor(fontForText(hudTheme().text.bodySmall.font(), sub), sub) +
                                       2 * kPad + kGap);
    return QSize(option.rect.width(), *it);
}

void FoodCardDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const HudTheme& theme = hudTheme();
    const QString name = index.data(Qt::DisplayRole).toString();
    const QString sub = index.data(FoodListModel::SubtitleRole).toString();
    const QString kcal = index.data(FoodListModel::KcalRole).toString();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The half pixel centres the one-pixel outline on whole pixels, which keeps it sharp under
    // antialiasing. The gap counted in sizeHint() is taken off at the bottom, so neighbouring
    // cards do not touch.
    const QRectF card = QRectF(option.rect).adjusted(0.5, 0.5, -0.5, -kGap - 0.5);
    const bool hot = option.state & (QStyle::State_MouseOver | QStyle::State_HasFocus);
    const QColor accent = QColor::fromRgba(theme.palette.accent);
    p->setPen(QPen(withAlpha(accent, hot ? 0.7 : 0.25), 1));
    p->setBrush(QColor::fromRgba(theme.palette.surface));
    p->drawRoundedRect(card, theme.radii.card - 4, theme.radii.card - 4);

    const QRect inner = card.toRect().adjusted(kPad, kPad, -kPad, -kPad);
    // Leaves room for the energy column and 8 pixels before it: an inner width of 300 gives 216
    // for the texts, and longer ones are elided.
    const QRect text = inner.adjusted(0, 0, -kKcalW - 8, 0);
    const QFont tf = titleFont(name);
    const int th = lineHeightFor(tf, name);
    p->setFont(tf);
    p->setPen(QColor::fromRgba(theme.palette.onSurface));
    p->drawText(QRect(text.left(), text.top(), text.width(), th), Qt::AlignLeft | Qt::AlignVCenter,
                QFontMetrics(tf).elidedText(name, Qt::ElideRight, text.width()));
    const QFont sf = fontForText(theme.text.bodySmall.font(), sub);
    p->setFont(sf);
    p->setPen(QColor::fromRgba(theme.palette.muted));
    p->drawText(QRect(text.left(), text.top() + th + 4, text.width(), inner.height() - th - 4),
                Qt::AlignLeft | Qt::AlignTop, QFontMetrics(sf).elidedText(sub, Qt::ElideRight, text.width()));

    // The energy, centred in its column: the figure in bold over "kcal".
    const QRect right(inner.right() - kKcalW + 1, inner.top(), kKcalW, inner.height());
    HudTextStyle big = theme.text.titleMedium;
    big.weight = 700;
    const QFont bf = big.font();
    const QFont uf = theme.text.labelSmall.font();
    const int bh = QFontMetrics(bf).height();
    const int uh = QFontMetrics(uf).height();
    // Centres figure and unit as one block: heights of 24 and 14 in a column of 48 start 5 pixels
    // down.
    const int top = right.top() + (right.height() - bh - uh) / 2;
    p->setFont(bf);
    p->setPen(accent);
    p->drawText(QRect(right.left(), top, right.width(), bh), Qt::AlignCenter, kcal);
    p->setFont(uf);
    p->setPen(QColor::fromRgba(theme.palette.muted));
    p->drawText(QRect(right.left(), top + bh, right.width(), uh), Qt::AlignCenter, QStringLiteral("kcal"));
    p->restore();
}

FoodListView::FoodListView(QWidget* parent)
    : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Fixed makes the layout use exactly the height from sizeHint(), so no row is cut off although
    // the scroll bars are off.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FoodListView::setModel(QAbstractItemModel* model)
{
    QListView::setModel(model);
    if (!model)
        return;
    // The base class connected its own slots in setModel() above, so it has already handled a
    // change when relayout() runs.
    connect(model, &QAbstractItemModel::modelReset, this, &FoodListView::relayout);
    connect(model, &QAbstractItemModel::rowsInserted, this, &FoodListView::relayout);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &FoodListView::relayout);
    // A model that is already filled sends no signal on being set, so the first layout is started
    // here.
    relayout();
}

void FoodListView::relayout()
{
    // The rows' heights depend on their texts only, so the whole height is known once they are laid out.
    doItemsLayout();
    // Comes after the layout, because the surrounding layout then asks sizeHint(), which reads the
    // new contents height.
    updateGeometry();
}

QSize FoodListView::sizeHint() const
{
    return QSize(QListView::sizeHint().width(), contentsSize().height() + 2 * frameWidth());
}
