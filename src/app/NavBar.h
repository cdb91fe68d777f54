#pragma once

#include <QWidget>
#include <vector>

class QBoxLayout;
class QToolButton;

// The seven destinations of the home shell, as a side rail (vertical) or a bottom bar (horizontal).
class NavBar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(NavBar)

public:
    struct Item
    {
        QString icon;  // icon name under assets/icons
        QString title; // already translated
    };

    explicit NavBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    void setItems(const std::vector<Item>& items);
    void setTitles(const QStringList& titles);
    void setCurrent(int index);
    int current() const { return m_current; }
    // In a narrow bar only the selected destination carries its label.
    void setLabelsForAll(bool all);

    void setVisible(bool visible) override;

Q_SIGNALS:
    void chosen(int index);

protected:
    void showEvent(QShowEvent* event) override;

private:
    // A bar that is not on screen only notes that its buttons are out of date; they are brought up to date
    // just before it is shown.
    void refresh();
    void update();

    Qt::Orientation m_orientation;
    QBoxLayout* m_layout;
    std::vector<QToolButton*> m_buttons;
    std::vector<Item> m_items;
    int m_current = 0;
    bool m_labelsForAll = true;
    bool m_stale = false;
};
