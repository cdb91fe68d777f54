#pragma once

#include <QWidget>

// A plain area that answers a click, and Space or Return while it has the keyboard focus: the head of a card that
// opens in place, a row that opens a picker. It is a tab stop with the pointing hand, and reads to a screen reader
// as a button named by its accessible name, so name it with setAccessibleName.
class ClickArea : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClickArea)
    Q_CLASSINFO("a11yRole", "button")
    Q_PROPERTY(QString a11yText READ accessibleName)

public:
    explicit ClickArea(QWidget* parent = nullptr);

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};
