#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>

class QAction;
class QHBoxLayout;
class QStackedWidget;
class QTimer;
class DecoratedBox;
class HudBackground;
class LinearProgress;
class PageHost;
class TextLabel;

// A page pushed over the home shell: an app bar (back button, title, optional subtitle line, actions and a
// thin busy bar along its bottom), the body on the HUD background and an optional floating button. A page
// answers its opener once, with closed(): the result it finished with, or an invalid QVariant when it was
// left by back navigation.
class Page : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Page)

public:
    explicit Page(const QString& title = {}, QWidget* parent = nullptr);

    void setTitle(const QString& title);
    QString title() const;
    void setSubtitle(const QString& subtitle); // hidden when empty
    QString subtitle() const;
    // Replaces the body (the old one is deleted).
    void setBody(QWidget* body);
    QWidget* body() const;
    // Replaces the app-bar actions (the old ones are deleted).
    void setActions(const QList<QWidget*>& actions);
    // Bottom right, above the body; none removes it.
    void setFloatingButton(QWidget* button);
    QWidget* floatingButton() const { return m_fab; }
    void setBusy(bool busy);
    bool isBusy() const;
    // The desktop form of pull-to-refresh: a refresh button in the app bar and F5.
    void setRefresh(std::function<void()> refresh);
    QAction* refreshAction() const { return m_refreshAction; }

    // Closes the page answering result.
    void finish(const QVariant& result);
    // Closes the page without a result, as the back button does.
    void goBack() { finish(QVariant()); }
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closed(const QVariant& result);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageHost;
    void placeFloatingButton();
    void rebuildActions();
    void setFloatingInset(int inset);

    QPointer<PageHost> m_host;
    bool m_closing = false;
    TextLabel* m_title;
    TextLabel* m_subtitle;
    QHBoxLayout* m_actionsLayout;
    QList<QWidget*> m_actions;
    QWidget* m_refreshButton = nullptr;
    QAction* m_refreshAction = nullptr;
    std::function<void()> m_refresh;
    LinearProgress* m_busy;
    HudBackground* m_background;
    QPointer<QWidget> m_fab;
    int m_fabInset = 0; // room kept below the floating button for a message
};

class BottomSheet;

// The window's content: the home shell with a stack of pages over it, the transient messages at the bottom
// and the modal bottom sheets. Escape and Alt+Left go back: the top sheet first, then the top page.
class PageHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageHost)

public:
    explicit PageHost(QWidget* home = nullptr, QWidget* parent = nullptr);
    ~PageHost() override;

    void setHome(QWidget* home);
    QWidget* home() const { return m_home; }

    // Shows the page over everything pushed before; the host owns it until it closes.
    void push(Page* page);
    Page* top() const;
    int depth() const { return static_cast<int>(m_pages.size()); }
    // Closes the top sheet, else the top page, without a result. False when there was nothing to close.
    bool back();

    // Queues a transient message; messages are shown one at a time, in order, each for its duration. The
    // action button (when a label is given) runs the action and dismisses the message.
    void showMessage(const QString& text, int durationMs = 4000, const QString& actionLabel = {},
                     std::function<void()> action = {});
    QString currentMessage() const;
    int queuedMessages() const { return static_cast<int>(m_queue.size()); }

    // Opens a modal sheet holding content; the sheet deletes itself when closed.
    BottomSheet* showSheet(QWidget* content);
    BottomSheet* topSheet() const;

    // The host a widget is shown in, or null.
    static PageHost* of(const QWidget* widget);

Q_SIGNALS:
    void messageShown(const QString& text);
    void pagesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class Page;
    friend class BottomSheet;
    struct Message
    {
        QString text;
        int durationMs;
        QString actionLabel;
        std::function<void()> action;
    };
    void closePage(Page* page, const QVariant& result);
    void sheetClosed(BottomSheet* sheet);
    void showNextMessage();
    void dismissMessage();
    void placeOverlays();
    void syncModality();

    QStackedWidget* m_stack;
    QPointer<QWidget> m_home;
    QList<Page*> m_pages;
    QList<BottomSheet*> m_sheets;
    std::deque<Message> m_queue;
    DecoratedBox* m_snack = nullptr;
    QString m_snackText;
    QTimer* m_snackTimer;
};

// A modal sheet rising from the bottom of the window over a dim scrim; while one is open the rest of the
// window takes no input. It closes with finish(result), or without a result on Escape or a click on the scrim.
class BottomSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)

public:
    void finish(const QVariant& result);
    QWidget* content() const { return m_content; }
    QWidget* panel() const;

Q_SIGNALS:
    void closed(const QVariant& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageHost;
    BottomSheet(QWidget* content, PageHost* host);
    void placePanel();

    PageHost* m_host;
    QWidget* m_content;
    DecoratedBox* m_panel;
    QWidget* m_scroll;
    bool m_closing = false;
};
