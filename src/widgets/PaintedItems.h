#pragma once

#include "widgets/TextLabel.h"

#include <QLayoutItem>
#include <QList>
#include <QPixmap>
#include <QPointer>
#include <QStringList>

class QEvent;
class QLayout;

// Texts and icons that a widget paints itself, placed by the widget's own layout with the sizes a TextLabel or
// a fixed-size icon label would have there. Every widget costs the style sheet's bookkeeping of its own, so a
// card repeated hundreds of times keeps its controls as widgets and paints the rest: the widget calls paint()
// of each from its paintEvent and says what the items read to a screen reader (a11yText). A change of text or
// visibility lays the widget out again, or repaints the item when its size did not change.

// A plain text in a text style, wrapped and elided as a TextLabel.
class TextItem final : public QLayoutItem
{
public:
    TextItem(QWidget* host, const QString& text, const HudTextStyle& style);

    void setText(const QString& text);
    const QString& text() const { return m_block.text(); }
    void setColor(const QColor& color);
    void setMaxLines(int lines);
    // A hidden item takes no room in the layout, as a hidden widget does.
    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    // The host's font changed (the style's font is resolved against it).
    void fontChanged();

    void paint(QPainter& painter);

    // Hidden, the item has no size and no height for a width, as a hidden widget's item has none: a box layout
    // still asks an empty item for them.
    QSize sizeHint() const override;
    QSize minimumSize() const override;
    QSize maximumSize() const override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return m_visible; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override { m_rect = rect; }
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return !m_visible; }

private:
    int hintWidth() const;
    // Lays the host out again when the item's sizes moved, else repaints the item.
    void changed(const QSize& oldHint, const QSize& oldLeast, int oldHeight);

    QPointer<QWidget> m_host;
    QFont m_styleFont;
    TextBlock m_block;
    QColor m_color;
    bool m_visible = true;
    QRect m_rect;
};

// An icon of a fixed size, placed by its alignment in the place its layout gives it (in the middle without one),
// its picture in the middle of that size: as a fixed-size label with a centred picture shows it.
class IconItem final : public QLayoutItem
{
public:
    IconItem(QWidget* host, const QPixmap& pixmap, const QSize& size);

    void setVisible(bool visible);
    bool isVisible() const { return m_visible; }
    void paint(QPainter& painter) const;

    QSize sizeHint() const override { return m_visible ? m_size : QSize(0, 0); }
    QSize minimumSize() const override { return sizeHint(); }
    QSize maximumSize() const override { return sizeHint(); }
    Qt::Orientations expandingDirections() const override { return {}; }
    void setGeometry(const QRect& rect) override;
    QRect geometry() const override { return m_rect; }
    bool isEmpty() const override { return !m_visible; }

private:
    QPointer<QWidget> m_host;
    QPixmap m_pixmap;
    QSize m_size;
    bool m_visible = true;
    QRect m_rect;
};

// The painted items of one widget, in reading order: made here for the widget, placed by its layouts (which own
// them), painted from its paintEvent and told of its font changes from its changeEvent.
class PaintedItems
{
public:
    explicit PaintedItems(QWidget* host)
        : m_host(host)
    {}

    // A valid colour replaces the style's.
    TextItem* text(const QString& text, const HudTextStyle& style, const QColor& color = QColor());
    IconItem* icon(const QPixmap& pixmap, const QSize& size);
    void paint(QPainter& painter) const;
    // For the widget's changeEvent: on a font change the texts measure again and `layout` (the one that places
    // them) works out its sizes anew.
    void changeEvent(const QEvent* event, QLayout* layout) const;
    // The shown texts that are not empty, in the order they were made.
    QStringList texts() const;
    bool isEmpty() const { return m_texts.isEmpty() && m_icons.isEmpty(); }

private:
    QWidget* m_host;
    QList<TextItem*> m_texts;
    QList<IconItem*> m_icons;
};
