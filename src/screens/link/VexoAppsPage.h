#pragma once

#include "api/Fields.h"
#include "link/VexoApps.h"
#include "link/VexoUpdate.h"
#include "widgets/Page.h"

#include <QSet>
#include <optional>

struct AppContext;
class DecoratedBox;
class FitButton;
class Spinner;

// The companion-apps page: the details shared with the maker's other applications and the Connect button
// that writes them to the shared profile file, then one tile per other application, which opens its web
// page. It redraws when a new registry list applies and fetches the registry again each time it opens and
// each time the application comes back to the foreground.
class VexoAppsPage final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoAppsPage)

public:
    explicit VexoAppsPage(AppContext& ctx, QWidget* parent = nullptr);

    bool isLoaded() const { return m_installed.has_value(); }
    bool isConnecting() const { return m_connecting; }
    bool isChecking() const { return m_checking; }
    // The details shown: the shared file's entries overlaid with this application's own.
    const Fields& profile() const { return m_profile; }
    FitButton* connectButton() const { return m_connect; }
    // The tiles, in order; each is named "tile-" and the app id.
    QList<DecoratedBox*> tiles() const;

    // This application's offer as the page's last check found it.
    const std::optional<VexoUpdate>& offer() const { return m_offer; }

    void connectApps();
    // The page's update check: a fresh registry fetch and offer, then the installed apps; it downloads nothing.
    void checkRegistry();
    // Downloads and installs the offer with the progress dialog.
    void update(const VexoUpdate& offer);

private:
    void rebuild();
    QWidget* connectCard();
    void updateConnectButton();
    QWidget* tile(const VexoApp& app);
    void openApp(const VexoApp& app);
    void toast(const QString& text);

    AppContext& m_ctx;
    std::optional<QSet<QString>> m_installed;
    Fields m_profile;
    bool m_connecting = false;
    bool m_checking = false;
    bool m_hasDetails = false;
    std::optional<VexoUpdate> m_offer;
    QList<VexoUpdate> m_others;
    FitButton* m_connect = nullptr;
    Spinner* m_connectSpinner = nullptr;
    QWidget* m_list = nullptr;
};
