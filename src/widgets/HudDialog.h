#pragma once

#include <QDialog>
#include <QPointer>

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
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void removeScrim();

    QPointer<QWidget> m_scrim;
    QPointer<QWidget> m_window;
};
