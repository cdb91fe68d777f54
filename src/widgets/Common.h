#pragma once

#include "app/Theme.h"
#include "widgets/BoxDecoration.h"

#include <QColor>
#include <QLayout>
#include <QList>
#include <QWidget>
#include <optional>

class QLabel;
class QHBoxLayout;
class QPushButton;
class QToolButton;
class QVBoxLayout;
class TextLabel;

// A theme colour for a 0xAARRGGBB value (as the core's colour rules answer them).
inline QColor argb(quint32 value)
{
    return QColor::fromRgba(value);
}

// The colour of a share of a daily need, in percent (none: the accent).
QColor pctQColor(std::optional<double> percent);

// The widgets stacked top to bottom in a new, margin-free widget that takes them over.
QWidget* columnOf(const QList<QWidget*>& items, int spacing = 8);

// A titled panel holding one section of a screen: accent bar, icon, upper-case title, optional trailing
// widget, then the child below.
class SectionCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SectionCard)

public:
    explicit SectionCard(const QString& title, QWidget* child = nullptr, QWidget* trailing = nullptr,
                         const QString& icon = {}, QWidget* parent = nullptr);
    void setTitle(const QString& title);
    QString title() const; // as shown (upper case)
    void setIcon(const QString& icon);
    // Replaces the child (the old one is deleted).
    void setChild(QWidget* child);
    QWidget* child() const { return m_child; }
    void setTrailing(QWidget* trailing);

private:
    QHBoxLayout* m_head;
    QHBoxLayout* m_trailingSlot;
    QLabel* m_icon;
    TextLabel* m_title;
    QVBoxLayout* m_body;
    QWidget* m_child = nullptr;
    QWidget* m_trailing = nullptr;
};

// A tile with one figure: an icon box, an upper-case label, the value in glowing type, an optional line below.
class StatCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    StatCard(const QString& label, const QString& value, const QString& sub = {}, const QString& icon = {},
             const QColor& color = argb(hud::Accent), QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setValue(const QString& value);
    QString value() const;
    void setSub(const QString& sub);
    void setColor(const QColor& color);

private:
    void restyle();

    QColor m_color;
    QString m_iconName;
    DecoratedBox* m_iconBox;
    QLabel* m_icon;
    TextLabel* m_label;
    GlowLabel* m_value;
    TextLabel* m_sub;
};

// Shown where a list has nothing: a glowing icon and a centred text.
class EmptyState final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmptyState)

public:
    EmptyState(const QString& icon, const QString& text, QWidget* parent = nullptr);
    void setText(const QString& text);

private:
    TextLabel* m_text;
};

// A glowing progress bar for a share from 0 to 1 (clamped; NaN counts as 0).
class ProgressRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ProgressRow)

public:
    explicit ProgressRow(double value = 0, const QColor& color = argb(hud::Accent), int height = 8,
                         QWidget* parent = nullptr);
    void setValue(double value);
    double value() const { return m_value; }
    void setColor(const QColor& color);
    // The share of the width that is filled.
    static double share(double value);
    QRectF filledRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_value;
    QColor m_color;
    GlowSpill* m_spill;
};

// Lays its items out in 1 to 4 equal columns, as many as the minimum tile width fits; every row is as tall
// as its tallest tile and the last row keeps the column widths.
class ResponsiveGridLayout final : public QLayout
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveGridLayout)

public:
    explicit ResponsiveGridLayout(qreal minTileWidth, int spacing = 12, QWidget* parent = nullptr);
    ~ResponsiveGridLayout() override;

    static int columnsFor(qreal width, qreal minTileWidth);
    int columns() const { return m_columns; }
    void setMinTileWidth(qreal width);

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }

private:
    int doLayout(const QRect& rect, bool apply) const;

    QList<QLayoutItem*> m_items;
    qreal m_minTile;
    int m_spacing;
    mutable int m_columns = 1;
};

// A grid of tiles whose column count follows its width (ResponsiveGridLayout).
class ResponsiveGrid final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ResponsiveGrid)

public:
    explicit ResponsiveGrid(qreal minTileWidth = 150, const QList<QWidget*>& children = {}, int spacing = 12,
                            QWidget* parent = nullptr);
    void addWidget(QWidget* child);
    // Replaces every child (the old ones are deleted).
    void setChildren(const QList<QWidget*>& children);
    int columns() const { return m_layout->columns(); }

private:
    ResponsiveGridLayout* m_layout;
};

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

public:
    explicit Sparkline(const QList<double>& values = {}, const QColor& color = argb(hud::Accent), int height = 56,
                       std::optional<SparkBand> band = std::nullopt, QWidget* parent = nullptr);
    void setValues(const QList<double>& values);
    void setColor(const QColor& color);
    void setBand(std::optional<SparkBand> band);
    const QList<double>& values() const { return m_values; }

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
    // The chart as last drawn; dropped on any change of the input or the size.
    QPixmap m_picture;
};

// A chip: a checkable, rounded push button (style-sheet role "chip").
QPushButton* makeChip(const QString& text, bool checkable = true, QWidget* parent = nullptr);
// A round icon button with a tooltip.
QToolButton* makeIconButton(const QString& icon, const QString& tooltip, const QColor& color = QColor(),
                            QWidget* parent = nullptr);
