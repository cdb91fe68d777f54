#pragma once

#include <QColor>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>

struct HudTextStyle;

namespace recordsui {

// A dense list row laid out and drawn as RecordRow is (the same sizes, wrapping, line limits and places), by one
// widget instead of a row of labels: a lab report lists a hundred findings and trends, and making, styling and
// laying out four widgets and two layouts for each was most of the cost of building the page. It is no control;
// a screen reader reads it as one text, its lines in order.
class PaintedRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedRow)
    Q_CLASSINFO("a11yRole", "text")
    Q_PROPERTY(QString a11yText READ spoken)

public:
    // The leading mark: a filled dot, or an icon; none when the size is 0.
    struct Leading
    {
        QString icon; // empty: a dot
        QColor color;
        int size = 0;
    };
    // The trailing text, as a label at the right of the row.
    struct Trailing
    {
        QString text;
        QFont font;
        QColor color;
        int maxLines = 0;
        int maxWidth = QWIDGETSIZE_MAX;
        Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignTop;
    };

    PaintedRow(const Leading& leading, const QString& title, const QString& sub,
               const std::optional<Trailing>& trailing, QWidget* parent = nullptr);
    ~PaintedRow() override;

    QString title() const;
    QString sub() const;
    QString trailingText() const;
    QColor leadingColor() const;
    // What a screen reader reads: the row's texts in order.
    QString spoken() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Parts;
    std::unique_ptr<Parts> m_parts;
};

// The trailing text of a row in a style (colour: the style's unless given).
PaintedRow::Trailing trailingText(const QString& text, const HudTextStyle& style, int maxLines,
                                  const QColor& color = QColor());

} // namespace recordsui
