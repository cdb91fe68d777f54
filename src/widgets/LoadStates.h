#pragma once

#include <QWidget>

class QPushButton;
class TextLabel;

// What a screen shows while its document loads: a centred spinner.
class LoadingView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoadingView)

public:
    explicit LoadingView(QColor color, QWidget* parent = nullptr);
};

// What a screen shows when its document could not be loaded: the reason, then "Try again" (object name
// "retry"), which emits retry(). Both are set by the screen, already translated.
class RetryView final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RetryView)

public:
    explicit RetryView(QWidget* parent = nullptr);

    void setTexts(const QString& reason, const QString& button);
    QPushButton* button() const { return m_button; }

Q_SIGNALS:
    void retry();

private:
    TextLabel* m_text;
    QPushButton* m_button;
};
