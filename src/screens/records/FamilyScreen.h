#pragma once

#include "engine/records/FamilyBoard.h"
#include "widgets/RemotePage.h"

#include <QWidget>

// "Family health": a read-only board of one card per family member, coloured by their state. It does not
// depend on the subject chosen on the records page.
class FamilyScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FamilyScreen)

public:
    explicit FamilyScreen(AppContext& ctx, QWidget* parent = nullptr);

    // The board for a read answer, as a load builds it (for tools that draw the page).
    static QWidget* boardFor(const records::FamilyView& view);
};

// The round avatar of a member: their letter in white on their state's colour.
class FamilyAvatar final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(FamilyAvatar)

public:
    FamilyAvatar(const QString& letter, const QColor& color, QWidget* parent = nullptr);
    const QString& letter() const { return m_letter; }
    QColor color() const { return m_color; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_letter;
    QColor m_color;
};
