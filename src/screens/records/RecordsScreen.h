#pragma once

#include "screens/records/RecordsPage.h"
#include "utils/Json.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <array>
#include <functional>
#include <vector>

struct AppContext;
class LinearProgress;
class PageList;
class QStackedWidget;
class QPushButton;
class QToolButton;
class SignInCard;
class StepQueue;
class TextLabel;

// The "My records" tab: the sign-in card while nobody is signed in; a spinner while there is no summary and
// no error; the store's error with "Try again" while there is no summary; else the records of the chosen
// subject, drawn from the summary: subject chips when the account sees more than one person, a busy bar
// while the summary is read again, the eleven sections and the footer. Every change made from the page is
// one form action, after which the summary is read again and the sections it touched are drawn anew.
class RecordsScreen final
    : public QWidget
    , public RecordsPage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsScreen)

public:
    enum class State { SignedOut, Loading, Error, Data };
    // The sections in their places on the page.
    enum class Section {
        Links,
        Profile,
        Insights,
        Vitals,
        Reminders,
        Activity,
        Symptoms,
        Goals,
        Sync,
        Documents,
        Share
    };
    static constexpr int kSections = 11;

    explicit RecordsScreen(AppContext& ctx, QWidget* parent = nullptr);

    State state() const { return m_state; }
    void refresh();
    // The section as drawn now, drawn now if it waited for its turn (null before the first summary).
    QWidget* section(Section place) const;
    // How many times each section was built, in place order.
    const std::array<int, kSections>& builds() const { return m_builds; }
    void setDocumentFolder(const QString& folder) { m_documentFolder = folder; }

    AppContext& context() override { return m_ctx; }
    void act(const QString& path, const Fields& fields) override;
    void toast(const QString& text) override;
    void toastError(const QString& text) override;
    QWidget* anchor() override { return this; }
    QString documentFolder() const override { return m_documentFolder; }
    void afterFirstFrame(QObject* context, std::function<void()> part) override;
    // Every section is drawn and holds all it shows: nothing waits for a later turn.
    bool drawnWhole() const;

Q_SIGNALS:
    // Each transient message the page showed, as shown.
    void toasted(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void makeErrorView();
    void retranslate();
    void syncSubjects();
    void syncSections(bool all);
    void fillSection(size_t place, const Json& summary);

    AppContext& m_ctx;
    State m_state = State::SignedOut;
    QString m_documentFolder;
    QStackedWidget* m_stack;
    SignInCard* m_card = nullptr;
    QWidget* m_loading;
    QWidget* m_errorView = nullptr;
    TextLabel* m_errorText = nullptr;
    QPushButton* m_retry = nullptr;
    PageList* m_list;
    QWidget* m_listHolder;
    QWidget* m_chips;
    QToolButton* m_refresh;
    QWidget* m_top;
    LinearProgress* m_busy;
    TextLabel* m_footer;
    std::array<QWidget*, kSections> m_slots{};
    std::array<QWidget*, kSections> m_built{};
    std::array<int, kSections> m_builds{};
    // What is drawn: the summary's read count, the summary members the sections were drawn from, and the chips'
    // subjects and choice.
    quint64 m_drawnVersion = 0;
    Json m_drawn;
    QString m_chipsFor;
    // The parts of sections that wait for the list's first frame, and the queue that runs them after it.
    bool m_listDrawn = false;
    std::vector<std::pair<QPointer<QObject>, std::function<void()>>> m_afterFrame;
    StepQueue* m_steps;
};
