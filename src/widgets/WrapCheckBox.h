#pragma once

#include <QCheckBox>

// A check box whose label wraps onto more lines where the row is narrow, instead of pushing the row wider
// than the window. It is a check box in every other way (keyboard, accessibility, the style's indicator).
class WrapCheckBox : public QCheckBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrapCheckBox)

public:
    explicit WrapCheckBox(const QString& text, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    // The label's room beside the indicator in a box of the given width.
    int textWidth(int width) const;
    int indicatorRoom() const;
};
