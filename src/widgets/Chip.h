#pragma once

#include <QPushButton>

// A chip (the style sheet's "chip" role): a rounded, usually checkable button. Where its row is narrower than
// its label, the label ends in "…" with the whole of it as tooltip, instead of the chip pushing its row wider
// than the window; a chip set to wrap breaks its label between two words onto a second line first, where both
// lines then fit.
class Chip final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Chip)

public:
    explicit Chip(const QString& text, QWidget* parent = nullptr);

    // The label as drawn at the current width (a wrapped label's lines joined by a line break).
    QString shownText() const;
    QSize minimumSizeHint() const override;
    // The size hint the chip would have with that label, its font, style and icon as they are: a flow can place
    // chips it has not made yet by one it has.
    QSize sizeHintFor(const QString& label) const;
    // The width below which the chip does not shrink whatever its label: the room around the label and "Mm…".
    // A chip whose label is shorter stays as wide as its size hint.
    int leastWidth() const;
    void setWraps(bool wraps);
    bool hasHeightForWidth() const override { return m_wraps; }
    int heightForWidth(int width) const override;
    // Paints this chip's look over the whole of `place`, pressed or not and checked or not as asked, with the
    // label it holds now: a widget that stands in for many chips sizes this one to itself and asks for its look.
    void paintAs(QWidget* place, bool down, bool checked) const;

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    // The label at a width: one line, or two broken between words when it wraps and both fit.
    QString labelAt(int width) const;

    bool m_wraps = false;
};
