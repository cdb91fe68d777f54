#pragma once

#include "widgets/Theme.h"

#include <QWidget>
#include <functional>

class HealthData;
class QLabel;
class QVBoxLayout;
class TextLabel;

// A row that opens to show more below its title; the body is made when the row is first opened.
class GuideRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GuideRow)

public:
    GuideRow(const QString& title, const HudTextStyle& style, std::function<QWidget*()> makeBody,
             QWidget* parent = nullptr);

    QString title() const;
    bool isOpen() const { return m_open; }
    void setOpen(bool open);
    QWidget* body() const { return m_body; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_header;
    TextLabel* m_title;
    QLabel* m_arrow;
    QVBoxLayout* m_bodySlot;
    std::function<QWidget*()> m_makeBody;
    QWidget* m_body = nullptr;
    bool m_open = false;
};

// The nutrient guide: one row per group of the nutrients document, each opening to its nutrients, each of
// those to the signs of too little and too much and the vegetarian sources.
class NutrientGuide final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NutrientGuide)

public:
    // The reference must outlive the guide.
    explicit NutrientGuide(const HealthData& reference, QWidget* parent = nullptr);

private:
    QWidget* nutrientsOf(const QString& group) const;
    const HealthData& m_data;
};
