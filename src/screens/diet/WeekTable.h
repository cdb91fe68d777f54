#pragma once

#include <QColor>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

// A table of short texts drawn by one widget: a bold heading row, then the rows, each column as wide as its
// widest text. A year of weeks makes hundreds of cells; one widget keeps building and drawing them cheap.
class WeekTable final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WeekTable)
    // A reader walks it as a table: the headings, then each row with its cells.
    Q_PROPERTY(QVariantList a11yRows READ a11yRows)

public:
    struct Cell
    {
        QString text;
        QColor color; // invalid: the theme's text colour
    };

    explicit WeekTable(const QStringList& headings, QWidget* parent = nullptr);
    void addRow(const QList<Cell>& cells);

    int rowCount() const { return int(m_rows.size()); }
    const QStringList& headings() const { return m_headings; }
    const Cell& cell(int row, int column) const { return m_rows[row][column]; }
    QVariantList a11yRows() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void measure() const;

    QStringList m_headings;
    QList<QList<Cell>> m_rows;
    mutable bool m_measured = false; // the fonts, widths and heights below hold for the rows and the theme
    mutable QFont m_headFont;
    mutable QFont m_cellFont;
    mutable QList<int> m_widths;
    mutable int m_rowHeight = 0;
    mutable int m_headHeight = 0;
};

// A day of the daily log drawn by one widget: the source's icon, the title over the line under it, each cut with
// an ellipsis when the row is narrower, and the trailing button (a child widget) at the end.
class DayRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DayRow)

public:
    DayRow(const QString& icon, const QColor& iconColor, const QString& title, const QString& sub, QWidget* trailing,
           QWidget* parent = nullptr);
    const QString& title() const { return m_title; }
    const QString& sub() const { return m_sub; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString m_icon;
    QColor m_iconColor;
    QString m_title;
    QString m_sub;
    QWidget* m_trailing;
};
