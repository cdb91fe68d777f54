#pragma once

#include <QString>
#include <QWidget>

class TextLabel;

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
