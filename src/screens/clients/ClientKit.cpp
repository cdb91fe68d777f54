#include "screens/clients/ClientKit.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "widgets/Access.h"
#include "widgets/FlowLayout.h"
#include "widgets/HudPanel.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace clientui {

PageHost* hostOf(AppContext& ctx, const QWidget* widget)
{
    return ctx.pages ? ctx.pages : PageHost::of(widget);
}

void toast(AppContext& ctx, const QWidget* widget, const QString& text, int durationMs)
{
    if (PageHost* host = hostOf(ctx, widget))
        host->showMessage(text, durationMs);
}

void reportSave(AppContext& ctx, QWidget* context, QCoro::Task<bool> task, const QString& said)
{
    // Told through the window's host, which outlives the page that made the change.
    QPointer<PageHost> host = hostOf(ctx, context);
    QObject* anchor = host ? static_cast<QObject*>(host.data()) : context;
    QCoro::connect(std::move(task), anchor, [host, said](bool saved) {
        if (!host)
            return;
        if (!saved)
            host->showMessage(t("Could not save"));
        else if (!said.isEmpty())
            a11y::announce(host, said);
    });
}

namespace {

QPushButton* button(const QString& iconName, const QString& text, HudRole role, bool filled, QWidget* parent)
{
    auto* b = new QPushButton(text, parent);
    if (!filled)
        setHudRole(b, role);
    if (!iconName.isEmpty()) {
        const QColor c = filled ? QColor::fromRgba(hudTheme().palette.onAccent) : QColor(Green);
        b->setIcon(icon(iconName, c, 18));
        b->setIconSize(QSize(18, 18));
    }
    b->setCursor(Qt::PointingHandCursor);
    return b;
}

} // namespace

QPushButton* filledButton(const QString& iconName, const QString& text, QWidget* parent)
{
    return button(iconName, text, HudRole::Outlined, true, parent);
}

QPushButton* outlinedButton(const QString& iconName, const QString& text, QWidget* parent)
{
    return button(iconName, text, HudRole::Outlined, false, parent);
}

QPushButton* textButton(const QString& text, QWidget* parent)
{
    return button({}, text, HudRole::Text, false, parent);
}

TextLabel* titleLabel(const QString& text, QWidget* parent)
{
    HudTextStyle s = hudTheme().text.titleSmall;
    s.weight = 700;
    return new TextLabel(text, s, parent);
}

TextLabel* smallLabel(const QString& text, QWidget* parent)
{
    return new TextLabel(text, hudTheme().text.bodySmall, parent);
}

QWidget* buttonRow(const QList<QWidget*>& buttons, QWidget* parent)
{
    auto* box = new QWidget(parent);
    auto* flow = new FlowLayout(box, 10, 8);
    flow->setContentsMargins(0, 0, 0, 4);
    for (QWidget* b : buttons) {
        b->setParent(box);
        flow->addWidget(b);
    }
    return box;
}

QWidget* compactCard(const QString& title, const QString& line, const QColor& lineColor,
                     const QList<QToolButton*>& buttons, QWidget* parent)
{
    const HudTheme& theme = hudTheme();
    auto* card = new HudPanel(0.2, std::nullopt, parent);
    auto* row = new QHBoxLayout(card);
    row->setContentsMargins(14, 8, 6, 8);
    row->setSpacing(4);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    auto* t1 = titleLabel(title, card);
    t1->setMaxLines(2);
    texts->addWidget(t1);
    if (!line.isEmpty()) {
        auto* t2 = new TextLabel(line, theme.text.bodySmall, card);
        t2->setColor(lineColor.isValid() ? lineColor : QColor::fromRgba(theme.palette.muted));
        t2->setMaxLines(6);
        texts->addWidget(t2);
    }
    row->addLayout(texts, 1);
    for (QToolButton* b : buttons) {
        b->setParent(card);
        row->addWidget(b, 0, Qt::AlignVCenter);
    }
    return card;
}

const QList<const char*>& sessionKinds()
{
    static const QList<const char*> kinds = {"Yoga class", "Breathing session", "Habit check-in", "Consultation"};
    return kinds;
}

} // namespace clientui
