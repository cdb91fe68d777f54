#pragma once

#include "widgets/Page.h"

#include <optional>

class QAction;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class Session;
class Spinner;
class TextLabel;
struct AppContext;
struct LoginResult;

// The sign-in page: a password step and, when the account asks for it, a code step. It finishes with true
// once the account is signed in; leaving it by the back navigation answers nothing.
class LoginScreen final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LoginScreen)

public:
    explicit LoginScreen(Session& session, QWidget* parent = nullptr);

    bool onCodeStep() const { return m_mfaToken.has_value(); }
    bool isBusy() const { return m_busy; }
    QString error() const { return m_error; }
    void submit();

private:
    void onResult(const LoginResult& result);
    void retranslate();
    void redraw();

    Session& m_session;
    std::optional<QString> m_mfaToken;
    QString m_error;
    bool m_busy = false;
    bool m_hidePassword = true;

    QLabel* m_icon;
    TextLabel* m_heading;
    TextLabel* m_subtitle;
    QWidget* m_passwordStep;
    QLineEdit* m_user;
    QLineEdit* m_password;
    QAction* m_eye;
    QToolButton* m_eyeButton = nullptr;
    QLineEdit* m_code;
    TextLabel* m_errorLabel;
    QPushButton* m_button;
    Spinner* m_spinner;
    TextLabel* m_forgot;
};

// Pushes the sign-in page; when it answers yes, the records store is refreshed.
void openSignIn(AppContext& ctx, QWidget* from);
