#pragma once

#include <QComboBox>

class QStyleOptionComboBox;

// A drop-down whose chosen text, when longer than the field, ends in "…" instead of being cut off, with the
// whole text as its tooltip. It asks for the width of its longest choice, so where its row has the room every
// choice shows whole; it can still be laid out as narrow as a few letters.
class ElidedComboBox final : public QComboBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ElidedComboBox)

public:
    explicit ElidedComboBox(QWidget* parent = nullptr);

    // The chosen text as it is drawn at the current width.
    QString shownText() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int fieldWidth(const QStyleOptionComboBox& opt) const;
    void updateTip();
};
