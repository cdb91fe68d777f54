#pragma once

#include "widgets/Common.h"
#include "widgets/HudPanel.h"
#include "widgets/Theme.h"

#include <QColor>
#include <QFont>
#include <QString>

class GlowLabel;
class QLabel;
class TextLabel;

// A tile with one figure: an icon box, an upper-case label, the value in glowing type, an optional line below.
class StatCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatCard)

public:
    StatCard(const QString& label, const QString& value, const QString& sub = {}, const QString& icon = {},
             const QColor& color = argb(hud::Accent), QWidget* parent = nullptr);
    void setLabel(const QString& label);
    void setValue(const QString& value);
    QString value() const;
    void setSub(const QString& sub);
    void setColor(const QColor& color);

private:
    void restyle();

    QColor m_color;
    QString m_iconName;
    DecoratedBox* m_iconBox;
    QLabel* m_icon;
    TextLabel* m_label;
    QFont m_labelFont;
    GlowLabel* m_value;
    TextLabel* m_sub;
};
