#pragma once

#include <QWidget>

struct AppContext;
class QStackedWidget;
class QPushButton;
class SignInCard;
class RetryView;
class TextLabel;
class QHBoxLayout;
class QVBoxLayout;

// The "My records" tab: the sign-in card while nobody is signed in; a spinner while there is no summary and
// no error; the store's error with "Try again" while there is no summary; else the summary, with one chip
// per subject when the account may see more than one.
class RecordsScreen final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RecordsScreen)

public:
    enum class State { SignedOut, Loading, Error, Data };

    explicit RecordsScreen(AppContext& ctx, QWidget* parent = nullptr);
    State state() const { return m_state; }
    void refresh();

private:
    void rebuildSubjects();
    void retranslate();

    AppContext& m_ctx;
    State m_state = State::SignedOut;
    QStackedWidget* m_stack;
    SignInCard* m_card;
    RetryView* m_errorView;
    QWidget* m_dataView;
    QWidget* m_chips;
    TextLabel* m_who;
};
