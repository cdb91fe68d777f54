#pragma once

#include <QPushButton>

// A chip (the style sheet's "chip" role): a rounded, usually checkable button. Where its row is narrower than
// its label, the label ends in "…" with the whole of it as tooltip, instead of the chip pushing its row wider
// than the window.
class Chip final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Chip)

public:
    explicit Chip(const QString& text, QWidget* parent = nullptr);

    // The label as drawn at the current width.
    QString shownText() const;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
};
