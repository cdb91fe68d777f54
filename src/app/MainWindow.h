#pragma once

#include <QWidget>

struct AppContext;
class HomeShell;
class PageHost;

// The application window: the home shell with the pages pushed over it.
class MainWindow final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MainWindow)

public:
    explicit MainWindow(AppContext& ctx, QWidget* parent = nullptr);

    HomeShell* shell() const { return m_shell; }
    PageHost* host() const { return m_host; }

Q_SIGNALS:
    // The first frame has been painted and flushed.
    void firstFrame();

protected:
    bool event(QEvent* event) override;

private:
    void retranslate();
    void fitScreen();

    PageHost* m_host = nullptr;
    HomeShell* m_shell = nullptr;
    bool m_painted = false;
    bool m_watchingScreen = false;
};
