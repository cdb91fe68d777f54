#pragma once

#include <QWidget>

// A widget that draws itself as a push button and answers as one: a press and release of the left button on it,
// Space, or Return without modifiers clicks it; the arrows move the focus on as from a push button outside a group;
// Escape lets go of a Space held down, and so does the focus leaving. What it draws and what a click does are its
// subclass's; it draws itself pressed while isDown(), and is drawn again as the pointer comes and goes. It is a tab
// stop with the pointing hand.
class PressTarget : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PressTarget)

public:
    explicit PressTarget(QWidget* parent = nullptr);
    ~PressTarget() override;

    // As a press and release on it.
    virtual void click() = 0;

protected:
    bool isDown() const { return m_down; }
    void setDown(bool down);

    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    bool m_down = false;    // drawn pressed
    bool m_pressed = false; // the mouse went down on it and is not released yet
};
