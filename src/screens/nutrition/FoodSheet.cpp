/*
 * Shows what one food holds for a chosen weight, as a slider above two groups of value chips. The
 * constructor asks foodSheet() for the entries once to learn which chips each group needs;
 * showAmounts() asks again whenever the portion is set and writes the texts into those same chips
 * by position. The slider and setPortion() drive each other: a moved slider calls setPortion(),
 * which stores the grams, brings the slider in step and refreshes the texts.
 */
#include "screens/nutrition/FoodSheet.h"

#include "engine/nutrition/Foods.h"
#include "engine/nutrition/HealthData.h"
#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/BottomSheet.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/TextLabel.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kStep = 10; // grams per slider step, 10 to 500

QString chipText(const SheetEntry& e)
{
    return t(e.label) + QStringLiteral(": ") + e.amount + QLatin1Char(' ') + e.unit;
}

QStringList textsOf(const QList<QPushButton*>& chips)
{
    QStringList out;
    for (const QPushButton* c : chips)
        out << c->text();
    return out;
}

// The chip only shows a value, so it is announced as static text and keeps the arrow cursor
// instead of looking like something to press.
QPushButton* valueChip(QWidget* parent)
{
    QPushButton* chip = makeChip(QString(), false, parent);
    a11y::setRole(chip, QAccessible::StaticText);
    chip->setCursor(Qt::ArrowCursor);
    return chip;
}

} // namespace

// m_food is a reference into the foods of m_data, so the shared pointer held here keeps it valid.
// m_data has to be initialised first, which the order of the members in the class ensures.
FoodSheet::FoodSheet(std::shared_ptr<const HealthData> reference, int food, QWidget* parent)
    : QWidget(parent)
    , m_data(std::move(reference))
    , m_food(m_data->foods.at(static_cast<size_t>(food)))
{
    const HudTheme& theme = hudTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    QToolButton* back = makeIconButton(QStringLiteral("arrow_back"), t("Back"), QColor(), this);
    back->setObjectName(QStringLiteral("back"));
    connect(back, &QToolButton::clicked, this, &FoodSheet::close);
    head->addWidget(back, 0, Qt::AlignTop);
    auto* title = new TextLabel(t(m_food.name), theme.text.headlineSmall, this);
    title->setObjectName(QStringLiteral("title"));
    head->addWidget(title, 1);
    column->addLayout(head);

    auto* category = new TextLabel(t(m_food.category), theme.text.bodyMedium, this);
    category->setColor(QColor::fromRgba(theme.palette.muted));
    column->addWidget(category);

    m_portionLine = new TextLabel(QString(), theme.text.titleMedium, this);
    column->addWidget(m_portionLine);
    auto* sliderRow = new QHBoxLayout;
    m_slider = new QSlider(Qt::Horizontal, this);
    m_slider->setRange(1, 50);
    m_slider->setPageStep(1);
    // Set before valueChanged is connected: setPortion() would otherwise run while m_sliderLabel
    // and the chips do not exist yet. The first 100 g is step 10.
    m_slider->setValue(m_portion / kStep);
    m_slider->setAccessibleName(t("Portion"));
    sliderRow->addWidget(m_slider, 1);
    m_sliderLabel = new TextLabel(QString(), theme.text.labelLarge, this);
    m_sliderLabel->setMinimumWidth(56);
    m_sliderLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    sliderRow->addWidget(m_sliderLabel);
    column->addLayout(sliderRow);
    connect(m_slider, &QSlider::valueChanged, this, [this](int steps) { setPortion(steps * kStep); });

    auto* macros = new QWidget(this);
    auto* macroFlow = new FlowLayout(macros, 8, 8);
    auto* others = new QWidget(this);
    auto* otherFlow = new FlowLayout(others, 8, 8);
    // The chips start without text. Only e.macro is used here, to put each entry into its group in
    // the order foodSheet() gives; showAmounts() relies on that same order.
    for (const SheetEntry& e : foodSheet(m_food, *m_data, m_portion)) {
        if (e.macro) {
            m_macroChips << valueChip(macros);
            macroFlow->addWidget(m_macroChips.back());
        } else {
            m_otherChips << valueChip(others);
            otherFlow->addWidget(m_otherChips.back());
        }
    }
    column->addWidget(macros);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(QColor::fromRgba(theme.palette.outline).name()));
    column->addWidget(divider);
    column->addWidget(new TextLabel(t("Vitamins & minerals"), theme.text.titleSmall, this));
    column->addWidget(others);
    if (m_otherChips.isEmpty()) {
        others->hide();
        auto* only =
            new TextLabel(t("Only calories and macros are recorded for this food."), theme.text.bodyMedium, this);
        only->setObjectName(QStringLiteral("onlyMacros"));
        only->setColor(QColor::fromRgba(theme.palette.muted));
        column->addWidget(only);
    }
    showAmounts();
}

void FoodSheet::setPortion(int grams)
{
    // Rounds to the nearest step and then clamps: 127 becomes 130, 3 rounds to 0 and is raised to
    // 10, and 900 is cut to 500.
    grams = std::clamp(qRound(grams / double(kStep)) * kStep, kStep, 50 * kStep);
    m_portion = grams;
    // setValue() emits valueChanged, which calls setPortion() again with the same grams. By then
    // the two agree, so it goes no deeper.
    if (m_slider->value() != grams / kStep)
        m_slider->setValue(grams / kStep);
    showAmounts();
}

void FoodSheet::showAmounts()
{
    const QString grams = QString::number(m_portion) + QStringLiteral(" g");
    m_portionLine->setText(t("Portion") + QStringLiteral(": ") + grams);
    m_sliderLabel->setText(grams);
    int macro = 0, other = 0;
    for (const SheetEntry& e : foodSheet(m_food, *m_data, m_portion)) {
        // Each group has its own counter. value() gives a null pointer past the end of a list, so
        // an entry without a chip is passed over.
        QPushButton* chip = e.macro ? m_macroChips.value(macro++) : m_otherChips.value(other++);
        if (chip)
            chip->setText(chipText(e));
    }
}

QStringList FoodSheet::macroTexts() const
{
    return textsOf(m_macroChips);
}

QStringList FoodSheet::otherTexts() const
{
    return textsOf(m_otherChips);
}

void FoodSheet::close()
{
    // Climbs to the nearest BottomSheet above this widget and finishes it with an empty result.
    // Outside a sheet nothing happens.
    for (QWidget* w = parentWidget(); w; w = w->parentWidget())
        if (auto* sheet = qobject_cast<BottomSheet*>(w)) {
            sheet->finish(QVariant());
            return;
        }
}
