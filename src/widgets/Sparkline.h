#pragma once

#include "widgets/Common.h"
#include "widgets/Theme.h"

#include <QColor>
#include <QList>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QWidget>
#include <optional>

// The normal band behind a sparkline.
struct SparkBand
{
    double low = 0;
    double high = 0;
};

// A small line chart over the full width: a line through the values with a dot at each one (a bigger dot on
// the last) and an optional normal band. Values that are not finite numbers are left out.
class Sparkline final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Sparkline)
    // What the chart says, for a reader: the caller's words (its latest value and range, say).
    Q_PROPERTY(QString a11yText READ summary)
    Q_CLASSINFO("a11yRole", "chart")

public:
    explicit Sparkline(const QList<double>& values = {}, const QColor& color = argb(hud::Accent), int height = 56,
                       std::optional<SparkBand> band = std::nullopt, QWidget* parent = nullptr);
    void setValues(const QList<double>& values);
    void setColor(const QColor& color);
    void setBand(std::optional<SparkBand> band);
    const QList<double>& values() const { return m_values; }
    void setSummary(const QString& summary) { m_summary = summary; }
    QString summary() const { return m_summary; }

    struct Layout
    {
        QList<QPointF> points;
        std::optional<QRectF> band;
        bool thinned = false; // more values than pixels: one low and one high point per pixel column
    };
    static Layout layout(const QList<double>& values, std::optional<SparkBand> band, const QSizeF& size);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void render();

    QList<double> m_values;
    QColor m_color;
    std::optional<SparkBand> m_band;
    QString m_summary;
    // The chart as last drawn; dropped on any change of the input or the size.
    QPixmap m_picture;
};
