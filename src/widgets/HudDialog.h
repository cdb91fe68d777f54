#pragma once

#include <QDialog>
#include <QPointer>

class QVBoxLayout;
class TextLabel;

// A dialog in the theme: a rounded surface with an accent border instead of the window system's frame, and,
// while it is shown, a dim scrim over the window it belongs to so that the rest of the page steps back.
class HudDialog : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HudDialog)

public:
    explicit HudDialog(QWidget* parent = nullptr);
    ~HudDialog() override;

    // The scrim over the parent's window while the dialog is shown; null otherwise or without a parent.
    QWidget* scrim() const { return m_scrim; }

protected:
    // The frame of a titled dialog: the title as a heading over a body that scrolls once the dialog stands at
    // its greatest height; what the dialog adds to `column` after that (its buttons) stays below the body.
    struct TitledFrame
    {
        QVBoxLayout* column;     // the dialog's own layout
        TextLabel* heading;
        QWidget* body;           // the scrolled content
        QVBoxLayout* bodyColumn; // the body's layout
    };
    TitledFrame buildTitledFrame(const QString& title);
    // As wide as a phone-sized form within `parent`'s window; answers the greatest height the window leaves.
    int fitWidthToWindow(const QWidget* parent);

    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeScrim();

    QPointer<QWidget> m_scrim;
    QPointer<QWidget> m_window;
};
