#pragma once

#include "engine/clients/PlanPdf.h"
#include "engine/habits/HabitData.h"
#include "engine/yoga/YogaData.h"
#include "widgets/Page.h"
#include "widgets/SubTabBar.h"

#include <QString>
#include <optional>

struct AppContext;
class ClientStore;
class PlanTab;
class ProfileTab;
class QMenu;
class QStackedWidget;
class QToolButton;
class SessionsTab;
class TextLabel;

// The page of one client: Profile, Plan and Sessions tabs once the yoga and habits documents are loaded, the
// plan's export as text and as a PDF, and "Delete client". A client that is no longer in the book shows
// "Client not found.".
class ClientScreen final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ClientScreen)

public:
    enum Tab { Profile = 0, Plan = 1, Sessions = 2 };

    ClientScreen(AppContext& ctx, QString id, PlanPdfSettings pdf = {}, QWidget* parent = nullptr);
    ~ClientScreen() override;

    const QString& clientId() const { return m_id; }
    bool isReady() const { return m_tabs != nullptr; }
    bool showsNotFound() const;
    int currentTab() const;
    void setCurrentTab(int index);
    ProfileTab* profile() const { return m_profile; }
    PlanTab* plan() const { return m_plan; }
    SessionsTab* sessions() const { return m_sessions; }
    SubTabBar* tabBar() const { return m_tabs; }
    QToolButton* shareButton() const { return m_share; }
    QToolButton* pdfButton() const { return m_pdfButton; }
    QToolButton* menuButton() const { return m_menuButton; }

    // For a client just added: the page opens on the profile's first field rather than on the tabs.
    void openOnProfile();
    bool isLoading() const override;

    // The app bar's actions.
    void shareText();
    void sharePdf();
    void deleteClient();

private:
    void loaded();
    void refresh();
    void retranslate();
    void buildTabs();
    PlanPdfSettings pdfSettings() const;

    AppContext& m_ctx;
    ClientStore& m_store;
    QString m_id;
    PlanPdfSettings m_pdf;
    YogaData::Ptr m_yoga;
    std::optional<HabitData> m_habits;
    QStackedWidget* m_stack;
    TextLabel* m_notFound;
    QWidget* m_ready;
    SubTabBar* m_tabs = nullptr;
    QStackedWidget* m_bodies = nullptr;
    ProfileTab* m_profile = nullptr;
    PlanTab* m_plan = nullptr;
    SessionsTab* m_sessions = nullptr;
    QToolButton* m_share = nullptr;
    QToolButton* m_pdfButton = nullptr;
    QToolButton* m_menuButton = nullptr;
    QMenu* m_menu = nullptr;
    bool m_gone = false;
    bool m_openOnProfile = false;
};
