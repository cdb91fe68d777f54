#pragma once

#include "widgets/BoxDecoration.h"
#include "widgets/Theme.h"

#include <QFont>
#include <QStaticText>
#include <QString>
#include <QWidget>

class GlowSpill;

// A text drawn in a glowing style (glowText): the glow spills onto the host. One line, elided when narrow.
class GlowLabel final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowLabel)
    // What a screen reader reads (see widgets/Access.h).
    Q_PROPERTY(QString a11yText READ text)

public:
    explicit GlowLabel(const QString& text = {}, const GlowTextStyle& style = glowText(QColor::fromRgba(hud::Accent)),
                       QWidget* parent = nullptr);
    void setText(const QString& text);
    QString text() const { return m_text; }
    void setGlowStyle(const GlowTextStyle& style);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QString shownText() const;
    void paintGlow(QPainter& p, const QRectF& rect) const;

    QString m_text;
    mutable QStaticText m_static;
    mutable QString m_staticFor;
    GlowTextStyle m_style;
    QFont m_font;
    GlowSpill* m_spill;
};
