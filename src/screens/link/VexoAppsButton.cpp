#include "screens/link/VexoAppsButton.h"

#include "app/AppContext.h"
#include "i18n/I18n.h"
#include "link/VexoRegistry.h"
#include "link/VexoTexts.h"
#include "link/VexoUpdater.h"
#include "screens/link/VexoAppsPage.h"
#include "screens/link/VexoHelpPage.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>
#include <QTimer>

namespace {

const QColor kBarIcon(0xFFE6F1EEu);

void pushPage(AppContext& ctx, QWidget* from, Page* page)
{
    PageHost* host = ctx.pages ? ctx.pages : PageHost::of(from);
    if (host)
        host->push(page);
    else
        delete page;
}

} // namespace

VexoHelpButton::VexoHelpButton(AppContext& ctx, QWidget* parent)
    : QToolButton(parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("vexoHelpButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setText(QStringLiteral("🛟"));
    QFont f = font();
    f.setPixelSize(20);
    setFont(f);
    connect(this, &QToolButton::clicked, this, [this] { pushPage(m_ctx, this, new VexoHelpPage(m_ctx)); });
    connect(&AppLang::instance(), &AppLang::changed, this, &VexoHelpButton::retranslate);
    retranslate();
}

void VexoHelpButton::retranslate()
{
    setToolTip(rt("Help & support"));
    setAccessibleName(toolTip());
}

// ---------------------------------------------------------------------------------------------------------

VexoBadgeButton::VexoBadgeButton(QWidget* parent)
    : QToolButton(parent)
{
    setObjectName(QStringLiteral("vexoAppsButton"));
    setAutoRaise(true);
    setCursor(Qt::PointingHandCursor);
    setIcon(::icon(QStringLiteral("apps"), kBarIcon, 22));
    setIconSize(QSize(22, 22));
}

void VexoBadgeButton::setCount(int count)
{
    if (count == m_count)
        return;
    m_count = count;
    update();
}

QString VexoBadgeButton::badgeText() const
{
    return m_count > 0 ? QString::number(m_count) : QString();
}

void VexoBadgeButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    const QString label = badgeText();
    if (label.isEmpty())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QFont f = font();
    f.setPixelSize(10);
    f.setBold(true);
    p.setFont(f);
    const int h = 16;
    const int w = std::max(h, QFontMetrics(f).horizontalAdvance(label) + 8);
    const QRect badge(width() - w - 1, 1, w, h);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(hudTheme().palette.error));
    p.drawRoundedRect(badge, h / 2.0, h / 2.0);
    p.setPen(QColor::fromRgba(hudTheme().palette.onError));
    p.drawText(badge, Qt::AlignCenter, label);
}

// ---------------------------------------------------------------------------------------------------------

VexoAppsButton::VexoAppsButton(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    m_help = new VexoHelpButton(ctx, this);
    m_apps = new VexoBadgeButton(this);
    row->addWidget(m_help);
    row->addWidget(m_apps);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);

    connect(m_apps, &QToolButton::clicked, this, [this] { pushPage(m_ctx, this, new VexoAppsPage(m_ctx)); });
    if (m_ctx.registry)
        connect(m_ctx.registry, &VexoRegistry::vexoUpdateCountChanged, this, &VexoAppsButton::refreshBadge);
    connect(&AppLang::instance(), &AppLang::changed, this, &VexoAppsButton::refreshBadge);
    refreshBadge();
}

void VexoAppsButton::refreshBadge()
{
    const int count = m_ctx.registry ? m_ctx.registry->vexoUpdateCount() : 0;
    m_apps->setCount(count);
    const QString tip = count > 0 ? rt("VEXO apps") + QStringLiteral(" · ") + rt("Update available") : rt("VEXO apps");
    m_apps->setToolTip(tip);
    m_apps->setAccessibleName(tip);
}

void VexoAppsButton::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!m_frameWatched && window()) {
        m_frameWatched = true;
        window()->installEventFilter(this);
    }
}

bool VexoAppsButton::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window() && event->type() == QEvent::UpdateRequest) {
        // This request paints the first frame; the load waits until it is on screen.
        window()->removeEventFilter(this);
        QTimer::singleShot(0, this, &VexoAppsButton::afterFirstFrame);
    }
    return QWidget::eventFilter(watched, event);
}

void VexoAppsButton::afterFirstFrame()
{
    if (isVisible() && m_ctx.registry)
        m_ctx.registry->ensureVexoRegistry();
    if (!m_ctx.updater)
        return;
    // The check outlives the button when the shell is rebuilt; it reaches the screen only while one is shown.
    QPointer<VexoAppsButton> self(this);
    AppContext* ctx = &m_ctx;
    auto host = [self, ctx]() -> PageHost* {
        if (!self)
            return nullptr;
        return ctx->pages ? ctx->pages : PageHost::of(self);
    };
    VexoUpdateView view;
    view.shown = [self] { return self && self->isVisible(); };
    view.message = [host](const QString& text) {
        if (PageHost* h = host())
            h->showMessage(text);
    };
    view.lasting = [host](const QString& text, const QString& action, std::function<void()> run) {
        if (PageHost* h = host())
            h->showLastingMessage(text, action, std::move(run));
    };
    m_ctx.updater->vexoCheckForUpdates(std::move(view));
}
