#pragma once

#include <QLabel>

// A colour emoji (an app's or a topic's sign) as a plain-text label at a pixel size. The colour emoji face keeps
// its glyphs as PNG images, and every measuring and every drawing of one decoded it again: a page of app cards
// spent most of its opening there. The label's size hints and its drawn picture are kept for the process, by
// text, font and size, so each sign is decoded once. It has no frame, margin or indent of its own.
class EmojiLabel final : public QLabel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(EmojiLabel)

public:
    EmojiLabel(const QString& emoji, int pixelSize, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString hintKey() const;
};
