#pragma once

#include <QList>
#include <QWidget>
#include <array>

struct AppContext;
class NavBar;
class QLabel;
class QStackedWidget;
class QToolButton;
class QMenu;

// The home page: an app bar and seven tabs whose bodies all stay alive in one stack. At 900 logical pixels
// and wider the destinations stand in a side rail, below that in a bottom bar (every label from 520 on, only
// the selected one below). The selected tab's body is built with the shell; the others follow one per turn
// of the event loop once the shell is shown, so the first frame pays only for what it shows.
class HomeShell final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HomeShell)

public:
    static constexpr int kWideWidth = 900;
    static constexpr int kAllLabelsWidth = 520;
    static constexpr int kTabCount = 7;

    explicit HomeShell(AppContext& ctx, QWidget* parent = nullptr);

    int currentTab() const { return m_tab; }
    void setCurrentTab(int index);
    bool isWide() const { return m_wide; }
    QString appBarTitle() const;
    // The tab's body, built now when it was not yet.
    QWidget* tabBody(int index);

Q_SIGNALS:
    void openClients();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildAppBar(QWidget* bar);
    void applyWidth(int width);
    void retranslate();
    void elideTitle();
    // Where the title would keep less than its first word, the clients, help and apps buttons leave the bar
    // for the account menu.
    void fitAppBar();
    QList<QToolButton*> movableButtons() const;
    void refreshAccount();
    void fillLanguageMenu();
    void signIn();
    void signOut();
    void buildNextBody();

    AppContext& m_ctx;
    int m_tab = 0;
    bool m_wide = false;
    QLabel* m_title = nullptr;
    QToolButton* m_clientsButton = nullptr;
    QList<QWidget*> m_appsGroups; // hold the help and apps buttons
    bool m_barCrowded = false;
    QToolButton* m_langButton = nullptr;
    QToolButton* m_accountButton = nullptr;
    QMenu* m_langMenu = nullptr;
    QMenu* m_accountMenu = nullptr;
    QStackedWidget* m_stack = nullptr;
    NavBar* m_rail = nullptr;
    NavBar* m_bar = nullptr;
    QWidget* m_railDivider = nullptr;
    QString m_fullTitle;
    std::array<QWidget*, kTabCount> m_slots{};  // the stack's pages, each holding one body
    std::array<QWidget*, kTabCount> m_bodies{}; // null until built
    bool m_buildingRest = false;
};
