#pragma once

#include <QList>
#include <QWidget>
#include <memory>

class HealthData;
class QPushButton;
class QSlider;
class TextLabel;
struct Food;

// One food's nutrients scaled to a portion from 10 to 500 g (100 g at first), shown in a bottom sheet.
class FoodSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FoodSheet)

public:
    // food is one of data's foods.
    FoodSheet(std::shared_ptr<const HealthData> reference, int food, QWidget* parent = nullptr);

    int portion() const { return m_portion; }
    void setPortion(int grams);
    // The chips as shown, macros first: "Protein: 31.3 g".
    QStringList macroTexts() const;
    QStringList otherTexts() const;

private:
    void showAmounts();
    void close();

    std::shared_ptr<const HealthData> m_data;
    const Food& m_food;
    int m_portion = 100;
    TextLabel* m_portionLine;
    QSlider* m_slider;
    TextLabel* m_sliderLabel;
    QList<QPushButton*> m_macroChips;
    QList<QPushButton*> m_otherChips;
};
