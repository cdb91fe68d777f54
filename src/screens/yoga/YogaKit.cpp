#include "screens/yoga/YogaKit.h"

#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/BoxDecoration.h"
#include "widgets/Common.h"
#include "widgets/DecoratedBox.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/TextLabel.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace yogakit {

TextLabel* label(const QString& text, const HudTextStyle& style, const QColor& color, QWidget* parent)
{
    auto* l = new TextLabel(text, parent);
    l->setTextStyle(style, color);
    return l;
}

QWidget* bullets(const QStringList& lines, const QColor& color, const QString& iconName, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    for (const QString& line : lines) {
        auto* row = new QHBoxLayout;
        row->setSpacing(8);
        auto* mark = new QLabel(box);
        mark->setPixmap(iconPixmap(iconName, color, 16, box->devicePixelRatioF()));
        mark->setFixedSize(16, 18);
        mark->setAlignment(Qt::AlignCenter);
        row->addWidget(mark, 0, Qt::AlignTop);
        row->addWidget(label(t(line), theme.text.bodySmall, QColor(), box), 1);
        column->addLayout(row);
    }
    return box;
}

QWidget* safetyBox(const QString& title, const QStringList& lines, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* box = new DecoratedBox(parent);
    BoxDecoration d;
    d.fill = withAlpha(QColor(Amber), 0.10);
    d.radius = 12;
    box->setDecoration(d);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(14, 12, 14, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* mark = new QLabel(box);
    mark->setPixmap(iconPixmap(QStringLiteral("health_and_safety"), QColor(Amber), 20, box->devicePixelRatioF()));
    head->addWidget(mark);
    HudTextStyle bold = theme.text.titleSmall;
    bold.weight = 700;
    head->addWidget(label(title, bold, QColor(), box), 1);
    column->addLayout(head);
    column->addWidget(bullets(lines, QColor(Amber), QStringLiteral("chevron_right"), box));
    return box;
}

QString patternTiming(const Json& breath)
{
    const Json* phases = json::member(breath, "phases");
    if (!phases || !phases->is_array())
        return {};
    if (phases->size() == 1 && json::text((*phases)[0], "style") == QLatin1String("still"))
        return t("At your own pace");
    QStringList parts;
    for (const Json& phase : *phases) {
        const QString secs = QString::number(json::integer(phase, "secs", 0));
        if (const auto pulse = json::integer(phase, "pulse"))
            parts << QString::number(*pulse) + QStringLiteral("× / ") + secs;
        else
            parts << secs;
    }
    return parts.join(QStringLiteral(" · ")) + QStringLiteral(" s");
}

TextLabel* smallNote(const QString& text, QWidget* parent)
{
    auto* l = label(text, hudTheme().text.bodySmall, QColor::fromRgba(hudTheme().palette.muted), parent);
    QFont f = l->font();
    f.setItalic(true);
    l->setFont(f);
    return l;
}

ChipRow::ChipRow(const QStringList& labels, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (int i = 0; i < labels.size(); ++i) {
        auto* chip = makeChip(labels[i], true, this);
        m_chips << chip;
        flow->addWidget(chip);
        connect(chip, &QPushButton::clicked, this, [this, i] {
            // A tap on the chosen chip keeps it chosen.
            setSelected(i);
            Q_EMIT picked(i);
        });
    }
    a11y::setChoiceGroup(m_chips);
}

void ChipRow::setSelected(int index)
{
    m_selected = index >= 0 && index < m_chips.size() ? index : -1;
    for (int i = 0; i < m_chips.size(); ++i)
        m_chips[i]->setChecked(i == m_selected);
}

namespace {

bool activates(const QKeyEvent* event)
{
    return !event->isAutoRepeat() &&
           (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter);
}

} // namespace

QString startName(const QString& practice)
{
    return tf("Start {name}", {{QStringLiteral("name"), practice}});
}

TapCard::TapCard(QWidget* parent)
    : HudPanel(0.4, std::nullopt, parent)
{
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
}

QString TapCard::accessibleText() const
{
    if (!accessibleName().isEmpty())
        return accessibleName();
    for (const auto* label : findChildren<const TextLabel*>())
        if (!label->text().isEmpty())
            return label->text();
    for (const auto* label : findChildren<const QLabel*>())
        if (!label->text().isEmpty())
            return label->text();
    return {};
}

void TapCard::setHoldsButton()
{
    setFocusPolicy(Qt::NoFocus);
    a11y::setRole(this, QAccessible::Grouping);
}

void TapCard::keyPressEvent(QKeyEvent* event)
{
    if (activates(event) && isEnabled()) {
        Q_EMIT tapped();
        return;
    }
    HudPanel::keyPressEvent(event);
}

void TapCard::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && isEnabled())
        Q_EMIT tapped();
    HudPanel::mouseReleaseEvent(event);
}

int indexOf(const QList<double>& values, double value)
{
    for (int i = 0; i < values.size(); ++i)
        if (values[i] == value)
            return i;
    return -1;
}

} // namespace yogakit
