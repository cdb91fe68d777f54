#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

// An icon with a soft glow of its own shape, centred in a square that leaves room for the glow.
class GlowIcon final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(GlowIcon)

public:
    GlowIcon(const QString& icon, const QColor& color, int size, const QColor& glowColor, qreal blur,
             QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_icon;
    QColor m_color, m_glowColor;
    int m_size;
    qreal m_blur;
};
