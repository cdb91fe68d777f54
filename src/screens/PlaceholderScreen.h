#pragma once

#include <QWidget>

class QLabel;

// A tab body whose area is not built yet: its icon and title, and a line saying it is coming.
class PlaceholderScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlaceholderScreen)

public:
    PlaceholderScreen(QString iconName, QString title, QWidget* parent = nullptr);
    void retranslate();

private:
    QString m_title;
    QLabel* m_titleLabel;
    QLabel* m_note;
};
