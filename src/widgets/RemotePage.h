#pragma once

#include "api/Fields.h"
#include "api/HealthService.h"
#include "utils/Json.h"
#include "widgets/Page.h"

#include <QCoro/QCoroTask>
#include <QPointer>
#include <functional>
#include <optional>

struct AppContext;
class QPushButton;
class QStackedWidget;
class RecordsStore;
class RemoteCtl;
class TextLabel;

// A page that shows one JSON answer of the health records service: a spinner until the first answer, the
// error with "Try again" while no data ever arrived, else the body built from the data (refreshed with the
// refresh button or F5, a thin busy bar while a reload runs). When reloads overlap, the latest one started
// wins; a failed reload keeps the data on screen. A page that is closed is never touched by a late answer.
class RemotePage : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemotePage)

public:
    // Fetches the page's data, as a rule records.page(...) or records.svc().page(...).
    using Loader = std::function<QCoro::Task<Json>(RecordsStore& records)>;
    // Called only while data is held; answers the body (usually a PageList), or the body it answered before,
    // brought up to date, which then stays where it is.
    using BodyBuilder = std::function<QWidget*(const Json& data, RemoteCtl& ctl)>;
    // data is null before any data arrived.
    using ActionsBuilder = std::function<QList<QWidget*>(const Json* data, RemoteCtl& ctl)>;
    using FloatingButtonBuilder = std::function<QWidget*(const Json* data, RemoteCtl& ctl)>;

    enum class State { Loading, Failed, Shown };

    // The first load starts at once. ctx.records must be set.
    RemotePage(AppContext& ctx, const QString& title, Loader loader, BodyBuilder body, QWidget* parent = nullptr);
    ~RemotePage() override;

    void setActionsBuilder(ActionsBuilder builder);
    void setFloatingButtonBuilder(FloatingButtonBuilder builder);
    // Shows the selected subject's name under the title (when it has one).
    void setSubjectLine(bool on);
    // The page's identity, made of the choices its request depends on: a new key discards the data, the error
    // and the controller and loads afresh.
    void setKey(const QString& key);
    const QString& key() const { return m_key; }

    // Loads again; done (optional) runs when the reload that is then the latest has finished.
    void reload(std::function<void()> done = {});
    // Shows a message, translated, at the bottom of the window (as an error when failed is set); nothing once
    // the page is closed.
    void toast(const QString& message, bool failed = false);

    RemoteCtl& ctl() const { return *m_ctl; }
    State state() const;
    const std::optional<Json>& data() const { return m_data; }
    const std::optional<QString>& error() const { return m_error; }
    bool loading() const { return m_busy; }
    bool isLoading() const override { return state() == State::Loading; }

protected:
    // Where the body is shown: a body made under it from the start is styled once, not again when it is moved.
    QWidget* bodyParent() const { return m_bodyView; }

Q_SIGNALS:
    // After each reload that was applied (the latest one), with its outcome already drawn.
    void reloaded();

private:
    void applied(quint64 generation, std::optional<Json> data, const QString& error);
    void redraw();
    void rebuildChrome();
    QWidget* buildErrorView();

    AppContext& m_ctx;
    QString m_title;
    Loader m_loader;
    BodyBuilder m_body;
    ActionsBuilder m_actions;
    FloatingButtonBuilder m_fab;
    bool m_subjectLine = false;
    QString m_key;

    std::optional<Json> m_data;
    std::optional<QString> m_error;
    bool m_busy = false;
    quint64 m_generation = 0; // reloads started under the current key; only the latest applies
    QList<std::function<void()>> m_waiting;
    RemoteCtl* m_ctl = nullptr;

    QStackedWidget* m_views;
    QWidget* m_spinnerView;
    QWidget* m_errorView;
    TextLabel* m_errorText;
    QPushButton* m_retry;
    QWidget* m_bodyView;
    QPointer<QWidget> m_builtBody;
    bool m_bodyStale = true;
    QString m_subjectShown;
    QString m_errorSaid; // the load error last announced
};

// What a server-backed page hands to its builders: post actions that show their answer and reload the page.
// It ends with its page (or with the page's key), and callbacks of a finished controller never run.
class RemoteCtl final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RemoteCtl)

public:
    RecordsStore& records() const { return m_records; }

    // Posts the form through RecordsStore::act (re-reading the summary only when records is set), shows the
    // answered text, then reloads the page; done runs after that reload.
    void act(const QString& path, const Fields& fields, bool records = false, std::function<void()> done = {});
    // Awaits a task's result through RecordsStore::run without re-reading the summary, shows the text, reloads.
    void run(QCoro::Task<ActResult> task, std::function<void()> done = {});
    void reload(std::function<void()> done = {});
    void toast(const QString& message, bool failed = false);

private:
    friend class RemotePage;
    RemoteCtl(RemotePage& page, RecordsStore& records);

    RemotePage& m_page;
    RecordsStore& m_records;
};
