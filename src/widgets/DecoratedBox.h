#pragma once

#include "widgets/BoxDecoration.h"

#include <QPixmap>
#include <QWidget>

class GlowSpill;

// A widget drawn as a decorated box; its shadows spill onto its host. The base of the HUD panels.
class DecoratedBox : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(DecoratedBox)

public:
    explicit DecoratedBox(QWidget* parent = nullptr);
    ~DecoratedBox() override;
    void setDecoration(const BoxDecoration& d);
    const BoxDecoration& decoration() const { return m_decoration; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool bodyIsOpaque() const;

    BoxDecoration m_decoration;
    GlowSpill* m_spill;
    // An antialiased gradient is costly to fill on every frame: a box up to a window's size takes its body from
    // a cache shared by the boxes of the same size and look, and holds it while it is shown (m_bodyKey names it
    // there); a box much taller than a window (a long list in a card) keeps its own, only the part around what is
    // shown, and only while it is shown.
    QPixmap m_body;
    QString m_bodyKey;
    HeldShadows m_shadows; // the pictures of its shadows, while it is shown
    QRect m_bodyRect; // the part of the box m_body holds
    QSize m_bodySize; // the box's size when m_body was drawn
    BoxDecoration m_bodyFor;
};
