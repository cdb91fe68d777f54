#pragma once

#include <QIcon>
#include <QLineEdit>

// A line edit with a decorative icon at its start (a person, a lock, a magnifier). The icon is painted by the
// field itself, where a leading action's button would stand, so there is no child button: a screen reader
// meets the field alone, with its own role, text, caret and password echo.
class IconLineEdit final : public QLineEdit
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IconLineEdit)

public:
    explicit IconLineEdit(const QIcon& icon, QWidget* parent = nullptr);
    IconLineEdit(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

    void setIcon(const QIcon& icon);
    const QIcon& icon() const { return m_icon; }
    // Where the icon is drawn, in the field's coordinates.
    QRect iconRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void reserveRoom();

    QIcon m_icon;
    int m_room = 0; // the text margin taken for the icon
    bool m_roomRtl = false;
};
