#pragma once

#include "widgets/Common.h"
#include "widgets/Theme.h"

#include <QColor>
#include <QRectF>
#include <QWidget>

class GlowSpill;

// A glowing progress bar for a share from 0 to 1 (clamped; NaN counts as 0).
class ProgressRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRow)
    // The filled share, for screen readers (see widgets/Access.h).
    Q_PROPERTY(double a11yValue READ filledShare)

public:
    explicit ProgressRow(double value = 0, const QColor& color = argb(hud::Accent), int height = 8,
                         QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    void setColor(const QColor& color);
    // The share of the width that is filled.
    static double share(double value);
    double filledShare() const { return share(m_value); }
    QRectF filledRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
    QColor m_color;
    GlowSpill* m_spill;
};
