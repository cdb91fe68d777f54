#include "screens/link/VexoAppsButton.h"

#include "context/AppContext.h"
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
#include <QStyleOptionToolButton>
#include <QStylePainter>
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
    // The sign is in none of the theme's faces: looking through them one by one before reaching the colour
    // emoji cost the first frame milliseconds, so the emoji faces come first. The button keeps the size and
    // the baseline the theme's face gave it.
    m_lineFont = font();
    m_lineFont.setPixelSize(20);
    QFont f = m_lineFont;
    f.setFamilies(QStringList{QStringLiteral("Noto Color Emoji"), QStringLiteral("Segoe UI Emoji"),
                              QStringLiteral("Apple Color Emoji")} +
                  m_lineFont.families());
    // Only the face found first is asked: merging other faces in would first work out that face's own list
    // of fallbacks, which costs as much as the walk saved. Where that face lacks the sign, the theme's faces
    // and their fallbacks look for it as before.
    f.setStyleStrategy(QFont::StyleStrategy(m_lineFont.styleStrategy() | QFont::NoFontMerging));
    if (!QFontMetrics(f).inFontUcs4(0x1F6DF))
        f.setStyleStrategy(m_lineFont.styleStrategy());
    setFont(f);
    connect(this, &QToolButton::clicked, this, [this] { pushPage(m_ctx, this, new VexoHelpPage(m_ctx)); });
    connect(&AppLang::instance(), &AppLang::changed, this, &VexoHelpButton::retranslate);
    retranslate();
}

QSize VexoHelpButton::sizeHint() const
{
    ensurePolished();
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QFontMetrics line(m_lineFont);
    const QSize content(fontMetrics().size(Qt::TextShowMnemonic, text()).width() + 2 * line.horizontalAdvance(u' '),
                        line.size(Qt::TextShowMnemonic, QStringLiteral(" ")).height());
    opt.rect.setSize(content);
    return style()->sizeFromContents(QStyle::CT_ToolButton, &opt, content, this);
}

QSize VexoHelpButton::minimumSizeHint() const
{
    return sizeHint();
}

void VexoHelpButton::paintEvent(QPaintEvent*)
{
    QStylePainter p(this);
    QStyleOptionToolButton opt;
    initStyleOption(&opt);
    const QString sign = opt.text;
    opt.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, opt);
    // Centred on the line of the theme's face, where the style put it when the sign was set in that face.
    QPointF shift;
    if (opt.state & (QStyle::State_Sunken | QStyle::State_On))
        shift = QPointF(style()->pixelMetric(QStyle::PM_ButtonShiftHorizontal, &opt, this),
                        style()->pixelMetric(QStyle::PM_ButtonShiftVertical, &opt, this));
    const QFontMetricsF line(m_lineFont);
    const QRectF box = QFontMetricsF(font()).boundingRect(QRectF(rect()), Qt::AlignCenter, sign);
    const qreal top = (height() - line.size(Qt::TextShowMnemonic, QStringLiteral(" ")).height()) / 2;
    p.setPen(opt.palette.color(QPalette::ButtonText));
    p.drawText(QPointF(box.left(), top + line.ascent()) + shift, sign);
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
    // Shown through the phrase table each time, so the message follows a change of language.
    view.lasting = [host](const QString& text, const QString& action, std::function<void()> run) {
        if (PageHost* h = host())
            h->showLastingMessage([text] { return rt(text); }, [action] { return rt(action); }, std::move(run));
    };
    m_ctx.updater->vexoCheckForUpdates(std::move(view));
}
