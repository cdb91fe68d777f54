#pragma once

#include <QWidget>
#include <functional>

class QGridLayout;
class QLabel;
class QPushButton;
class TextLabel;

// A message that stays until its action is taken or it is closed: a strip across the foot of the window, laid
// out below the pages, so it covers none of their controls. Its text and its action's label are asked for again
// whenever the language changes.
class LastingNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LastingNotice)

public:
    explicit LastingNotice(QWidget* parent = nullptr);

    // Shows the notice, in place of one shown before. The action runs once and closes the notice.
    void present(std::function<QString()> text, std::function<QString()> actionLabel, std::function<void()> action);
    void dismiss();

    // The text shown, or empty while the strip is hidden.
    QString text() const;
    QPushButton* actionButton() const { return m_action; }
    QPushButton* closeButton() const { return m_close; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void retranslate();
    // One row while the text and the action fit beside each other, else the action on a row of its own below.
    void arrange();

    std::function<QString()> m_textOf;
    std::function<QString()> m_labelOf;
    std::function<void()> m_run;
    QGridLayout* m_grid;
    bool m_oneRow = true;
    QLabel* m_icon;
    TextLabel* m_text;
    QPushButton* m_action;
    QPushButton* m_close;
};
