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
    void setDecoration(const BoxDecoration& d);
    const BoxDecoration& decoration() const { return m_decoration; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool bodyIsOpaque() const;

    BoxDecoration m_decoration;
    GlowSpill* m_spill;
    // The body at the current size: an antialiased gradient is costly to fill on every frame.
    QPixmap m_body;
    BoxDecoration m_bodyFor;
};
