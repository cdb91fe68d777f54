#pragma once

#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <functional>

class QAction;
class QHBoxLayout;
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
    // Bottom right, under the body, which keeps the button's height and margins free; none removes it.
    void setFloatingButton(QWidget* button);
    QWidget* floatingButton() const { return m_fab; }
    // The room kept free under the body for the floating button (0 without one).
    int floatingRoom() const;
    void setBusy(bool busy);
    bool isBusy() const;
    // The desktop form of pull-to-refresh: a refresh button in the app bar and F5.
    void setRefresh(std::function<void()> refresh);
    QAction* refreshAction() const { return m_refreshAction; }

    // The control that takes the focus when the page opens (or its heading, see a11y::setHeading); the body's
    // first control when none is named.
    void setFirstFocus(QWidget* control) { m_firstFocus = control; }
    QWidget* firstFocus() const { return m_firstFocus; }
    // Everything below the app bar: the body and its background.
    QWidget* bodyArea() const;
    // The control that takes the focus when the page opens: the one named, else the body's first, else (once
    // the page has loaded) the floating button, the first action of the app bar, the back button.
    QWidget* firstControl() const;
    // True while the page waits for what its body will show.
    virtual bool isLoading() const { return false; }

    // Closes the page answering result.
    void finish(const QVariant& result);
    // Closes the page without a result, as the back button does.
    void goBack() { finish(QVariant()); }
    bool isClosing() const { return m_closing; }

Q_SIGNALS:
    void closed(const QVariant& result);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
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
    QPointer<QWidget> m_firstFocus;
    int m_fabInset = 0; // room kept below the floating button for a message
};
