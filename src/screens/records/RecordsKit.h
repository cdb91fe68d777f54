#pragma once

#include <QColor>
#include <QList>
#include <QPair>
#include <QPointer>
#include "widgets/PressTarget.h"

#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class Chip;
class PaintedItems;
class QVBoxLayout;
class QMenu;
class QStyleOptionButton;
class QToolButton;
class RecordsPage;
class SectionCard;
class TextLabel;
struct HudTextStyle;

// The pieces the sections of the records page are drawn with.
namespace recordsui {

// One section of the records page: a titled card over the whole width. Sections are built from one summary
// and rebuilt whole when it changes.
class RecordsSection : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsSection)

public:
    RecordsSection(RecordsPage& page, const QString& title, const QString& icon, QWidget* trailing,
                   QWidget* parent = nullptr);
    SectionCard* card() const { return m_card; }
    // The header's icon button, when the trailing widget is one.
    QToolButton* headerAction() const;

protected:
    // The card's body, a column the section fills.
    QWidget* body() const { return m_body; }
    void add(QWidget* widget);
    RecordsPage& m_page;

private:
    SectionCard* m_card;
    QWidget* m_body;
    QWidget* m_trailing;
};

// A plain-text label in a style (colour: the style's unless given), wrapping, at most maxLines (0: all).
TextLabel* label(const QString& text, const HudTextStyle& style, QWidget* parent = nullptr, int maxLines = 0,
                 const QColor& color = QColor());
TextLabel* hint(const QString& text, QWidget* parent = nullptr);

// Texts in a column, each as label() would show it, painted by one widget: a section of many short texts (a
// profile's thirteen "name: value" pairs) spent most of its build on the two label widgets of each. It is no
// control; a screen reader reads it as one text, its shown lines in order, as it read the labels one by one.
class PaintedLines final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedLines)
    Q_CLASSINFO("a11yRole", "text")
    Q_PROPERTY(QString a11yText READ spoken)

public:
    explicit PaintedLines(QWidget* parent = nullptr);
    ~PaintedLines() override;

    void addLine(const QString& text, const HudTextStyle& style, int maxLines = 0, const QColor& color = QColor());
    // Every line as given, empty ones too, in order.
    QStringList lines() const;
    QString spoken() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    std::unique_ptr<PaintedItems> m_items;
    QVBoxLayout* m_column;
    QStringList m_lines;
};

// The icon button at the right of a section's title.
QToolButton* headerButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);

// A menu button of a row: one entry per item, in order; chosen gets the item's value. The menu itself is
// made when the button is first pressed (a page holds many rows, and most menus are never opened).
struct MenuItem
{
    QString value;
    QString label;
    bool enabled = true;
};
using MenuItems = QList<MenuItem>;
QToolButton* menuButton(const MenuItems& items, std::function<void(const QString&)> chosen, QWidget* parent = nullptr,
                        const QString& icon = QStringLiteral("more_vert"), const QColor& color = QColor());
// The menu of such a button, made now if it was not yet.
QMenu* menuOf(QToolButton* button);

// A text shown on a button as it is: "&" would otherwise mark a shortcut.
QString buttonText(const QString& text);

// A filled dot, as the leading mark of a row.
class Dot final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Dot)

public:
    explicit Dot(const QColor& color, int size = 12, QWidget* parent = nullptr);
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QColor m_color;
};

// A dense list row: a leading mark, the title over an optional line under it, and a trailing widget. A row
// made clickable emits clicked() when pressed and released on it.
class RecordRow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordRow)

public:
    RecordRow(QWidget* leading, const QString& title, const QString& sub, QWidget* trailing, QWidget* parent = nullptr);
    void setClickable(bool on);
    QString title() const;
    QString sub() const;

Q_SIGNALS:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    TextLabel* m_title;
    TextLabel* m_sub;
    bool m_clickable = false;
    bool m_pressed = false;
};

// The chip that the painted chips of `owner` are measured and drawn as: a chip of the kit, made once per owner as
// a hidden child of it, so it takes the fonts and palette the owner's chips would have.
Chip* chipFace(QWidget* owner);

// A checkable chip drawn as the kit's chip (widgets/Chip.h) is, at the same size, with the same label cut short
// the same way, by a widget that is no push button: a page of fifty medicines holds a hundred dose chips, and
// polishing a styled button for each was most of the cost of building the page. It is a tab stop, answers Space
// and Return (and the arrows move on, as from a button), and reads to a screen reader as a button with its label
// and whether it is checked.
class PaintedChip final : public PressTarget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PaintedChip)
    Q_CLASSINFO("a11yRole", "button")
    Q_PROPERTY(QString a11yText READ text)
    Q_PROPERTY(bool a11yChecked READ isChecked)

public:
    // `face` comes from chipFace(); `text` is shown as it is ("&" marks no shortcut).
    PaintedChip(const QString& text, Chip* face, QWidget* parent = nullptr);

    const QString& text() const { return m_text; }
    bool isChecked() const { return m_checked; }
    void setChecked(bool checked);
    // As a press and release on it: clicked(), unless the chip is disabled.
    void click() override;
    // The label as drawn at the current width.
    QString shownText() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // The face, holding this chip's label at this chip's size.
    Chip* face() const;

    QString m_text;
    QPointer<Chip> m_face;
    bool m_checked = false;
    mutable QSize m_hint;
    mutable QSize m_minimumHint;
};

// An icon as a fixed-size label.
QWidget* iconLabel(const QString& icon, const QColor& color, int size, QWidget* parent = nullptr);

} // namespace recordsui
