/*
 * Draws the companion apps page from a small set of state: the installed set, the shared details,
 * the update offers and the checking flag. rebuild() turns that state into a new body, so code
 * that changes it sets the members first and redraws afterwards. While m_installed is empty, the
 * body is a loading view. The constructor starts the first load, which fills m_installed and
 * m_profile and leads on to checkRegistry(), whose results replace the offers and the installed
 * set. Slow work runs as coroutines bound to the page, and callbacks that use the page test
 * isClosing() first.
 */
#include "screens/link/VexoAppsPage.h"

#include "context/AppContext.h"
#include "i18n/Fmt.h"
#include "i18n/I18n.h"
#include "link/VexoLink.h"
#include "link/VexoProfile.h"
#include "link/VexoRegistry.h"
#include "link/VexoTexts.h"
#include "link/VexoUpdater.h"
#include "screens/link/LinkWidgets.h"
#include "screens/link/VexoUpdateWidgets.h"
#include "widgets/Access.h"
#include "widgets/EmojiLabel.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPointer>
#include <QVBoxLayout>
#include <functional>

namespace {

// A companion app's card; the whole row opens the app's web page. Without a usable address it is disabled.
class AppTile final : public DecoratedBox
{
public:
    // open is called without a test for an empty function, so the caller must pass a callable one.
    AppTile(const VexoApp& app, std::function<void()> open)
        : m_open(std::move(open))
    {
        const HudTheme& theme = hudTheme();
        BoxDecoration d;
        d.fill = QColor::fromRgba(theme.palette.surface);
        d.radius = theme.radii.card;
        d.border = QColor::fromRgba(theme.palette.outline);
        d.borderWidth = 1;
        setDecoration(d);
        setObjectName(QStringLiteral("tile-") + app.id);
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
        setAccessibleName(app.name);
        a11y::setRole(this, QAccessible::Button);

        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(16, 12, 12, 12);
        row->setSpacing(14);
        // The fixed column of 40 pixels keeps the names in line from tile to tile, however wide an
        // emoji is drawn.
        auto* emoji = new EmojiLabel(app.emoji, 28, this);
        emoji->setFixedWidth(40);
        emoji->setAlignment(Qt::AlignCenter);
        row->addWidget(emoji, 0, Qt::AlignVCenter);

        auto* texts = new QVBoxLayout;
        texts->setSpacing(2);
        HudTextStyle nameStyle = theme.text.titleMedium;
        nameStyle.weight = 700;
        auto* name = new TextLabel(app.name, nameStyle, this);
        name->setObjectName(QStringLiteral("name"));
        auto* about = new TextLabel(vexoAbout(app), theme.text.bodyMedium, this);
        about->setObjectName(QStringLiteral("about"));
        about->setColor(QColor::fromRgba(theme.palette.muted));
        texts->addWidget(name);
        texts->addWidget(about);
        row->addLayout(texts, 1);

        auto* go = new QLabel(this);
        go->setPixmap(
            iconPixmap(QStringLiteral("open_in_new"), QColor::fromRgba(theme.palette.muted), 20, devicePixelRatioF()));
        row->addWidget(go, 0, Qt::AlignVCenter);
    }

protected:
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // The click counts on release and inside the tile, so a press that is dragged off before
        // the release opens nothing.
        if (isEnabled() && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
            m_open();
        DecoratedBox::mouseReleaseEvent(event);
    }
    void keyPressEvent(QKeyEvent* event) override
    {
        // Key_Return is the main key and Key_Enter the one on the keypad. Returning here leaves
        // the event accepted, so it does not travel on to the parent.
        if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            m_open();
            return;
        }
        DecoratedBox::keyPressEvent(event);
    }
    void changeEvent(QEvent* event) override
    {
        // The constructor sets the hand before tile() may disable the box. This handler turns it
        // into an arrow then, and back again if the tile is enabled later.
        DecoratedBox::changeEvent(event);
        if (event->type() == QEvent::EnabledChange)
            setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    }

private:
    std::function<void()> m_open;
};

// What the first load brings: the installed apps and the shared file's entries, before this
// application's own are laid over them.
struct Loaded
{
    QSet<QString> installed;
    Fields file;
};

// Neither touches the registry once it has gone (it goes only with the process, or with a test's world).
QCoro::Task<Loaded> loadPage(VexoRegistry* registry)
{
    Loaded out;
    // The two waits run one after the other, and the registry is passed to the first alone.
    out.installed = co_await installedVexoApps(*registry);
    out.file = co_await loadVexoProfile();
    co_return out;
}

// The outcome of one update check. Without an updater, offer and others stay empty.
struct Checked
{
    std::optional<VexoUpdate> offer;
    QList<VexoUpdate> others;
    QSet<QString> installed;
};

// Without the updater (tests of the page alone) only the registry is fetched again.
QCoro::Task<Checked> checkUpdates(VexoRegistry* registry, VexoUpdater* updater)
{
    // A raw pointer could dangle after the waits below; this one turns null when the registry is
    // destroyed.
    QPointer<VexoRegistry> alive(registry);
    Checked out;
    if (updater) {
        out.offer = co_await updater->vexoSelfUpdate(true);
        out.others = co_await updater->vexoOtherUpdates();
    } else {
        co_await registry->refreshVexoRegistry(true);
    }
    // If the registry went during a wait, the result goes back with an empty installed set.
    if (!alive)
        co_return out;
    // Read last, so that the set is worked out with the registry as the fetch left it.
    out.installed = co_await installedVexoApps(*registry);
    co_return out;
}

} // namespace

VexoAppsPage::VexoAppsPage(AppContext& ctx, QWidget* parent)
    : Page(QString(), parent)
    , m_ctx(ctx)
{
    setObjectName(QStringLiteral("vexoAppsPage"));
    if (m_ctx.registry)
        connect(m_ctx.registry, &VexoRegistry::vexoRegistryVersionChanged, this, [this] { rebuild(); });
    // A return to the foreground starts a new check, but not before the first load is done. That
    // load starts its own check, and one that finished earlier would mark the page as loaded while
    // m_profile is still empty.
    connect(qApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive && isLoaded() && !m_checking)
            checkRegistry();
    });
    connect(&AppLang::instance(), &AppLang::changed, this, [this] { rebuild(); });
    // An offer refused by the check (here or by the run's own check) is shown as such at once.
    if (m_ctx.updater)
        connect(m_ctx.updater, &VexoUpdater::refused, this, [this] {
            // The updates card asks the updater about refusals through a callback, so a redraw is
            // enough. Before the load there is no such card to correct.
            if (m_installed && !isClosing())
                rebuild();
        });
    // m_installed is still empty, so this puts up the loading view.
    rebuild();

    if (!m_ctx.registry)
        return;
    QCoro::connect(loadPage(m_ctx.registry), this, [this](Loaded loaded) {
        if (isClosing())
            return;
        // From here on isLoaded() is true and rebuild() draws the cards.
        m_installed = std::move(loaded.installed);
        m_profile = std::move(loaded.file);
        // Own entries win over the file's unless they are blank. If the file has "A" for a key, an
        // own value "B" replaces it, while an own value of two spaces trims to nothing and leaves
        // "A" in place.
        const QMap<QString, QString> own = vexoProfileOf();
        for (auto it = own.cbegin(); it != own.cend(); ++it)
            if (!it.value().trimmed().isEmpty())
                m_profile.set(it.key(), it.value());
        // The check that starts now draws the page in its checking state; a build before it would be thrown away.
        if (m_checking)
            rebuild();
        else
            checkRegistry();
    });
}

QList<DecoratedBox*> VexoAppsPage::tiles() const
{
    QList<DecoratedBox*> out;
    if (!m_list)
        return out;
    // The search goes down through the whole list, where other boxes may lie too; the name prefix
    // picks out the tiles.
    for (auto* box : m_list->findChildren<DecoratedBox*>())
        if (box->objectName().startsWith(QLatin1String("tile-")))
            out << box;
    return out;
}

// Replaces the whole body with one built from the current members. It also serves a change of
// language, since the texts are translated while the widgets are made.
void VexoAppsPage::rebuild()
{
    setTitle(rt("VEXO apps"));
    // Both pointers belong to the old body. While they are null, updateConnectButton() does
    // nothing; connectCard() sets them again.
    m_connect = nullptr;
    m_connectSpinner = nullptr;
    if (m_list)
        m_list->hide(); // deleted later by setBody; it must not show or answer in between
    if (!m_installed || !m_ctx.registry) {
        m_list = new PlainBackground(new LoadingView(QColor::fromRgba(hudTheme().palette.accent)));
    } else {
        QList<QWidget*> items{connectCard()};
        VexoUpdater* updater = m_ctx.updater;
        // updater is captured as a pointer and may be null, in which case no offer counts as
        // refused.
        items << vexoUpdatesCard(
            m_ctx.registry->vexoAppById(vexoOwnId), m_offer, m_others, m_checking, [this] { checkRegistry(); },
            [this](const VexoUpdate& offer) { update(offer); },
            [updater](const VexoUpdate& offer) { return updater && updater->isRefused(offer); });
        // This application is left out of the tiles; its entry goes to the updates card above
        // instead.
        for (const VexoApp& app : m_ctx.registry->vexoApps())
            if (app.id != vexoOwnId)
                items << tile(app);
        m_list = new PlainBackground(new PageList(items));
    }
    setBody(m_list);
}

// Adjusts the button in place, without a rebuild, because connectApps() calls this from the
// button's own click.
void VexoAppsPage::updateConnectButton()
{
    if (!m_connect)
        return;
    const HudTheme& theme = hudTheme();
    m_connect->setIcon(m_connecting ? QIcon()
                                    : icon(QStringLiteral("link"), QColor::fromRgba(theme.palette.onAccent), 20));
    m_connect->setEnabled(m_hasDetails && !m_connecting);
    // The spinner takes the icon's place at the left. The size hint is used because connectCard()
    // calls this before the button is laid out. With a hint height of 40 and a spinner height of
    // 16, the top is at (40 - 16) / 2 = 12.
    m_connectSpinner->move(14, (m_connect->sizeHint().height() - m_connectSpinner->sizeHint().height()) / 2);
    m_connectSpinner->setVisible(m_connecting);
}

QWidget* VexoAppsPage::connectCard()
{
    const HudTheme& theme = hudTheme();
    auto* card = new PlainCard;
    card->setObjectName(QStringLiteral("connectCard"));

    auto* head = new QHBoxLayout;
    head->setSpacing(10);
    auto* hub = new QLabel(card);
    hub->setPixmap(iconPixmap(QStringLiteral("hub"), QColor::fromRgba(theme.palette.accent), 24, devicePixelRatioF()));
    head->addWidget(hub, 0, Qt::AlignTop);
    head->addWidget(new TextLabel(rt("Connect my VEXO apps"), theme.text.titleMedium, card), 1);
    card->column()->addLayout(head);

    auto* explain =
        new TextLabel(rt("Shares these details with every VEXO app on this device, so you enter them once."),
                      theme.text.bodySmall, card);
    explain->setColor(QColor::fromRgba(theme.palette.muted));
    card->column()->addWidget(explain);

    auto* chips = new QWidget(card);
    chips->setObjectName(QStringLiteral("chips"));
    auto* flow = new FlowLayout(chips, 8, 8);
    flow->setContentsMargins(0, 0, 0, 0);
    for (const QString& key : vexoProfileKeys()) {
        QString value = m_profile.value(key);
        // A date reads as every date of the application does; a text that is no date stays as written.
        if (const QString day = fmtDate(value, true); key == QLatin1String("dob") && !day.isEmpty())
            value = day;
        if (!value.isEmpty())
            flow->addWidget(new TextChip(vexoFieldName(key) + QStringLiteral(": ") + value, false, 13, chips));
    }
    // Must be settled before updateConnectButton() runs below, which enables the button by it.
    m_hasDetails = flow->count() > 0;
    if (m_hasDetails) {
        card->column()->addWidget(chips);
    } else {
        // The empty container is already a child of the card, so left alone it would stay there
        // outside the layout.
        delete chips;
        auto* nothing = new TextLabel(rt("Nothing to share yet — fill in your details in this app first."),
                                      theme.text.bodySmall, card);
        nothing->setObjectName(QStringLiteral("nothingToShare"));
        card->column()->addWidget(nothing);
    }

    auto* buttonRow = new QHBoxLayout;
    m_connect = new FitButton(rt("Connect"), card);
    m_connect->setObjectName(QStringLiteral("connect"));
    m_connectSpinner = new Spinner(16, 2, QColor::fromRgba(theme.palette.onAccent), m_connect);
    // Needs the button, its spinner and m_hasDetails to be set. A card rebuilt while sharing is
    // under way gets its spinner back here.
    updateConnectButton();
    connect(m_connect, &QPushButton::clicked, this, &VexoAppsPage::connectApps);
    buttonRow->addWidget(m_connect, 0, Qt::AlignLeft);
    buttonRow->addStretch(1);
    card->column()->addSpacing(4);
    card->column()->addLayout(buttonRow);
    return card;
}

// The callback keeps its own copy of app, so it does not depend on the registry's list staying
// unchanged while the tile lives.
QWidget* VexoAppsPage::tile(const VexoApp& app)
{
    auto* box = new AppTile(app, [this, app] { openApp(app); });
    box->setEnabled(m_ctx.registry && !vexoAppAddress(*m_ctx.registry, app).isEmpty());
    return box;
}

void VexoAppsPage::connectApps()
{
    // The method is public, so the disabled button alone would not keep a second run from
    // starting.
    if (m_connecting || !m_ctx.registry)
        return;
    m_connecting = true;
    updateConnectButton();
    QCoro::connect(shareVexoProfile(*m_ctx.registry, m_profile), this, [this](int count) {
        if (isClosing())
            return;
        // The page may have been rebuilt during the wait; the update below works on whichever
        // button m_connect points to now.
        m_connecting = false;
        updateConnectButton();
        toast(count <= 0 ? rt("No other VEXO app to connect yet.")
                         : rt("Connected — your other VEXO apps now have these details."));
    });
}

void VexoAppsPage::checkRegistry()
{
    // One check runs at a time, and a call made during it is dropped, not queued.
    if (isClosing() || !m_ctx.registry || m_checking)
        return;
    // Set before the rebuild, so that the updates card is drawn in its checking state.
    m_checking = true;
    if (m_installed)
        rebuild();
    QCoro::connect(checkUpdates(m_ctx.registry, m_ctx.updater), this, [this](Checked checked) {
        if (isClosing())
            return;
        // Entries marked install are not counted as updates. An own offer and three others, one of
        // them marked install, give 1 + 2 = 3.
        int count = checked.offer ? 1 : 0;
        for (const VexoUpdate& other : checked.others)
            count += other.install ? 0 : 1;
        // Without an updater nothing was looked up, so the registry keeps the count it had.
        if (m_ctx.updater)
            m_ctx.registry->setVexoUpdateCount(count);
        // The flag and the results change together before the redraw, so the page does not show
        // new offers as still being checked.
        m_checking = false;
        m_offer = std::move(checked.offer);
        m_others = std::move(checked.others);
        m_installed = std::move(checked.installed);
        rebuild();
    });
}

void VexoAppsPage::update(const VexoUpdate& offer)
{
    // The result is dropped: this page does nothing further with it.
    QCoro::connect(runVexoUpdate(m_ctx, this, offer), this, [](bool) {});
}

void VexoAppsPage::openApp(const VexoApp& app)
{
    if (!m_ctx.urls || !m_ctx.registry) {
        toast(rt("Could not open it."));
        return;
    }
    QCoro::connect(openVexoApp(*m_ctx.urls, *m_ctx.registry, app), this, [this](bool opened) {
        if (!opened && !isClosing())
            toast(rt("Could not open it."));
    });
}

void VexoAppsPage::toast(const QString& text)
{
    // The context's host comes first, then the one found from this widget. With neither, the
    // message is dropped.
    if (PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this))
        host->showMessage(text);
}
