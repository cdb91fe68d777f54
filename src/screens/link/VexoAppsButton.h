#pragma once

#include <QToolButton>
#include <QWidget>

struct AppContext;

// The app bar's help button: opens the help centre.
class VexoHelpButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoHelpButton)

public:
    explicit VexoHelpButton(AppContext& ctx, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void retranslate();

    AppContext& m_ctx;
    QFont m_lineFont; // the theme's face at the sign's size: the button's size and baseline follow it
};

// The companion-apps button: an apps icon with a badge of the available updates; opens the apps page.
class VexoBadgeButton final : public QToolButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoBadgeButton)

public:
    explicit VexoBadgeButton(QWidget* parent = nullptr);
    void setCount(int count);
    // The badge as shown; empty while it is hidden.
    QString badgeText() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_count = 0;
};

// The app bar's button group: the help button and the companion-apps button. After the window's first frame
// it loads the companion-app registry once, which starts the run's registry fetch and content refresh.
class VexoAppsButton final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoAppsButton)

public:
    explicit VexoAppsButton(AppContext& ctx, QWidget* parent = nullptr);

    VexoHelpButton* helpButton() const { return m_help; }
    VexoBadgeButton* appsButton() const { return m_apps; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void refreshBadge();
    void afterFirstFrame();

    AppContext& m_ctx;
    VexoHelpButton* m_help;
    VexoBadgeButton* m_apps;
    bool m_frameWatched = false;
};
