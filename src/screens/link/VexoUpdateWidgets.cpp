/*
 * Builds the updates card and the download dialog, and runs one update from its download to the
 * start of its installation. The card is a snapshot of the values passed in: its rows hand a
 * pressed offer to the `update` callback, and a changed state needs a new card. runVexoUpdate()
 * opens the dialog, feeds it progress, passes its cancel signal to the updater and closes it
 * before the archive is applied. Widgets can disappear while the coroutine waits, so it holds them
 * through guarded pointers.
 */
#include "screens/link/VexoUpdateWidgets.h"

#include "context/AppContext.h"
#include "link/VexoTexts.h"
#include "link/VexoUpdater.h"
#include "screens/link/LinkWidgets.h"
#include "widgets/EmojiLabel.h"
#include "widgets/Icons.h"
#include "widgets/PageHost.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The progress bar counts in whole numbers, so a fraction is shown in thousandths: 0.4567 becomes
// step 456.
constexpr int kBarSteps = 1000;

// The row has three states: no offer shows "Up to date" with a check mark, an offer shows its
// build date with a button, and a refused offer shows the date with a warning and neither of the
// two. Without an app the row still appears, with an empty emoji. It is returned without a parent,
// and the layout it is added to gives it one.
QWidget* updateRow(const std::optional<VexoApp>& app, const QString& label, const std::optional<VexoUpdate>& offer,
                   const std::function<void(const VexoUpdate&)>& update, bool refused)
{
    const HudTheme& theme = hudTheme();
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("updateRow-") + (app ? app->id : QString()));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 6, 0, 6);
    line->setSpacing(12);

    auto* emoji = new EmojiLabel(app ? app->emoji : QString(), 24, row);
    line->addWidget(emoji, 0, Qt::AlignVCenter);

    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    HudTextStyle titleStyle = theme.text.bodyLarge;
    titleStyle.weight = 600;
    auto* title = new TextLabel(label, titleStyle, row);
    title->setObjectName(QStringLiteral("title"));
    const QString sub = offer ? rt("Released") + QLatin1Char(' ') + vexoBuildDate(offer->build) : rt("Up to date");
    auto* subtitle = new TextLabel(sub, theme.text.bodySmall, row);
    subtitle->setObjectName(QStringLiteral("subtitle"));
    subtitle->setColor(QColor::fromRgba(theme.palette.muted));
    texts->addWidget(title);
    texts->addWidget(subtitle);
    if (offer && refused) {
        auto* warning = new TextLabel(rt("The update could not be verified."), theme.text.bodySmall, row);
        warning->setObjectName(QStringLiteral("unverified"));
        warning->setColor(QColor::fromRgba(hud::Warning));
        texts->addWidget(warning);
    }
    line->addLayout(texts, 1);

    // A refused offer has nothing to press: this run does not fetch it again.
    if (offer && !refused) {
        auto* button = new FitButton(rt("Update"), row);
        button->setObjectName(QStringLiteral("updateButton"));
        // The click comes long after this function has returned, so the handler keeps its own
        // copies of the offer and the callback. With the row as context, the connection ends
        // together with the row.
        const VexoUpdate o = *offer;
        QObject::connect(button, &QPushButton::clicked, row, [update, o] { update(o); });
        line->addWidget(button, 0, Qt::AlignVCenter);
    } else if (!offer) {
        auto* done = new QLabel(row);
        done->setObjectName(QStringLiteral("upToDateIcon"));
        done->setPixmap(iconPixmap(QStringLiteral("check_circle"), QColor::fromRgba(hud::Good), 24, 2.0));
        done->setFixedSize(24, 24);
        done->setScaledContents(true);
        line->addWidget(done, 0, Qt::AlignVCenter);
    }
    return row;
}

} // namespace

VexoUpdateDialog::VexoUpdateDialog(const VexoApp& app, QWidget* parent)
    : HudDialog(parent)
{
    setObjectName(QStringLiteral("vexoUpdateDialog"));
    setModal(true);
    const HudTheme& theme = hudTheme();
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 20, 24, 24);
    column->setSpacing(14);
    auto* title = new TextLabel(app.emoji + QLatin1Char(' ') + app.name, theme.text.titleMedium, this);
    title->setObjectName(QStringLiteral("title"));
    m_status = new TextLabel(vexoDownloadingText(std::nullopt), theme.text.bodyMedium, this);
    m_status->setObjectName(QStringLiteral("status"));
    m_bar = new QProgressBar(this);
    m_bar->setTextVisible(false);
    // A range from 0 to 0 is Qt's busy indicator. It stays until the first setFraction() call, and
    // isIndeterminate() recognises it by the zero maximum.
    m_bar->setRange(0, 0);
    m_bar->setFixedHeight(6);
    m_bar->setMinimumWidth(280);
    m_cancel = new QPushButton(rt("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("cancel"));
    setHudRole(m_cancel, HudRole::Text);
    // Cancel only asks: the button goes dead so that the signal is emitted once, and the dialog
    // stays up until runVexoUpdate() finishes it after the download has returned.
    connect(m_cancel, &QPushButton::clicked, this, [this] {
        m_cancel->setEnabled(false);
        Q_EMIT cancelled();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    column->addWidget(title);
    column->addWidget(m_status);
    column->addWidget(m_bar);
    column->addLayout(buttons);
}

// Values outside 0 to 1 are clamped, so 0.5 sets step 500 and 1.2 sets 1000. Setting the range
// before the value is what takes the bar out of its busy state; with the range still at 0 to 0
// there would be no share to show.
void VexoUpdateDialog::setFraction(double fraction)
{
    const double f = std::clamp(fraction, 0.0, 1.0);
    m_status->setText(vexoDownloadingText(f));
    m_bar->setRange(0, kBarSteps);
    m_bar->setValue(static_cast<int>(f * kBarSteps));
}

QString VexoUpdateDialog::statusText() const
{
    return m_status->text();
}

bool VexoUpdateDialog::isIndeterminate() const
{
    return m_bar->maximum() == 0;
}

// The offer is taken by value because the coroutine goes on after the caller's statement has
// ended. `ctx` is only a reference and must outlive the whole run.
QCoro::Task<bool> runVexoUpdate(AppContext& ctx, QWidget* context, VexoUpdate offer)
{
    if (!offer.isSelf() || !ctx.updater || !context)
        co_return false;
    // Both pointers turn null when their widget is destroyed, so each use after a wait tests them
    // first. The dialog also deletes itself once done() has closed it.
    QPointer<QWidget> anchor(context);
    QPointer<VexoUpdateDialog> dialog = new VexoUpdateDialog(offer.app, context->window());
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // open() returns at once, unlike exec(), so the coroutine can start the download without a
    // nested event loop.
    dialog->open();
    VexoUpdater* updater = ctx.updater;
    QObject::connect(dialog, &VexoUpdateDialog::cancelled, updater,
                     [updater, offer] { updater->cancelDownload(offer); });
    auto downloading = updater->download(offer, [dialog](double f) {
        if (dialog)
            dialog->setFraction(f);
    });
    const VexoFetch fetched = co_await downloading;
    if (dialog)
        dialog->done(QDialog::Accepted); // close() would ask reject(), which keeps the dialog up
    // Looked up only after the download, when the page that started it may be gone. Without a host
    // the result is still returned, just with no message.
    PageHost* host = ctx.pages ? ctx.pages : (anchor ? PageHost::of(anchor) : nullptr);
    if (!fetched.ok()) {
        // A failure whose text is empty ends silently.
        if (const QString text = fetched.text(); host && !text.isEmpty())
            host->showMessage(text);
        co_return false;
    }
    // The archive was checked when it arrived; a check that fails now (it was changed since) deletes it.
    auto applying = updater->applyWindows(fetched.archive, offer, true);
    const Result<bool> started = co_await applying;
    // The updater is asked after the attempt, so a check that failed during it gets its own
    // message and other failures the general one.
    if (!started.ok() && host)
        host->showMessage(updater->isRefused(offer) ? rt("The update could not be verified.")
                                                    : rt("The update could not be started."));
    co_return started.ok();
}

QWidget* vexoUpdatesCard(const std::optional<VexoApp>& own, const std::optional<VexoUpdate>& offer,
                         const QList<VexoUpdate>& others, bool checking, std::function<void()> checkAgain,
                         std::function<void(const VexoUpdate&)> update, std::function<bool(const VexoUpdate&)> refused)
{
    // An absent offer is never refused. `refused` may be an empty function, and calling one would
    // throw, so it is tested before the call. The reference capture is fine because the lambda is
    // used only while the card is built.
    const auto isRefused = [&refused](const std::optional<VexoUpdate>& o) { return o && refused && refused(*o); };
    const HudTheme& theme = hudTheme();
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("updatesCard"));

    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    auto* mark = new QLabel(card);
    mark->setPixmap(iconPixmap(QStringLiteral("system_update"), QColor::fromRgba(theme.palette.accent), 24, 2.0));
    mark->setFixedSize(24, 24);
    mark->setScaledContents(true);
    head->addWidget(mark, 0, Qt::AlignVCenter);
    head->addWidget(new TextLabel(rt("Updates"), theme.text.titleMedium, card), 1);
    // Spinner and button share one place, so the card offers no second check while one is running.
    if (checking) {
        auto* spinner = new Spinner(18, 2, QColor::fromRgba(theme.palette.accent), card);
        spinner->setObjectName(QStringLiteral("checking"));
        head->addWidget(spinner, 0, Qt::AlignVCenter);
    } else {
        auto* again = new QToolButton(card);
        again->setObjectName(QStringLiteral("checkAgain"));
        again->setAutoRaise(true);
        again->setCursor(Qt::PointingHandCursor);
        again->setIcon(icon(QStringLiteral("refresh"), QColor::fromRgba(theme.palette.muted), 22));
        again->setIconSize(QSize(22, 22));
        again->setToolTip(rt("Check again"));
        again->setAccessibleName(again->toolTip());
        // Unlike `refused`, `checkAgain` and `update` are called without a test, so the caller has
        // to pass callable ones.
        QObject::connect(again, &QToolButton::clicked, card, [checkAgain] { checkAgain(); });
        head->addWidget(again, 0, Qt::AlignVCenter);
    }
    card->column()->addLayout(head);

    card->column()->addWidget(updateRow(own, rt("This app"), offer, update, isRefused(offer)));
    int listed = 0;
    for (const VexoUpdate& other : others) {
        // Offers with `install` set get no row and do not count as listed. With three others that
        // all have it set, no offer for this app and no check running, the card therefore still
        // says that everything is up to date.
        if (other.install)
            continue;
        ++listed;
        card->column()->addWidget(updateRow(other.app, other.app.name, other, update, isRefused(other)));
    }
    if (!checking && !offer && listed == 0) {
        auto* line = new TextLabel(rt("All your VEXO apps are up to date."), theme.text.bodySmall, card);
        line->setObjectName(QStringLiteral("allUpToDate"));
        line->setColor(QColor::fromRgba(theme.palette.muted));
        card->column()->addWidget(line);
    }
    return card;
}
