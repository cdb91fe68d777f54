#pragma once

#include "widgets/DecoratedBox.h"

#include <QPushButton>
#include <QString>

class QVBoxLayout;

// The plain card of the companion-app pages: the surface colour, rounded, with a thin outline and no glow.
class PlainCard final : public DecoratedBox
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainCard)

public:
    explicit PlainCard(QWidget* parent = nullptr, int padding = 16);
    QVBoxLayout* column() const { return m_column; }

protected:
    void changeEvent(QEvent* event) override;

private:
    QVBoxLayout* m_column;
};

// The backdrop of the companion-app pages: the plain dark theme, not the HUD gradient and grid.
class PlainBackground final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PlainBackground)

public:
    explicit PlainBackground(QWidget* child, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};

// A compact one-line chip. Narrower than its text, it ends in an ellipsis and shows the whole text as its
// tooltip. A clickable chip emits clicked() and takes the keyboard focus.
class TextChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TextChip)

public:
    TextChip(const QString& text, bool clickable, qreal fontSize = 12, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QFont chipFont() const;

    QString m_text;
    bool m_clickable;
    qreal m_fontSize;
};

// A push button that keeps its whole label as its size hint and, given less room, shows the label cut with
// an ellipsis instead of clipping it.
class FitButton final : public QPushButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FitButton)

public:
    explicit FitButton(const QString& text = {}, QWidget* parent = nullptr);
    void setFullText(const QString& text);
    const QString& fullText() const { return m_full; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void fit();

    QString m_full;
};
