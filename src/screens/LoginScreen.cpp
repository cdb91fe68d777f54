/*
 * Builds the sign-in form once in the constructor and then drives it from a few fields: the busy
 * flag, the error text, the token held for the second step and whether the password is hidden.
 * submit() starts the password or the code step, onResult() takes the answer and changes those
 * fields, and redraw() copies them into the widgets; retranslate() sets the fixed texts and ends
 * in redraw(). openSignIn() puts the page on a host and refreshes the records store after a
 * sign-in, including one that succeeds after the page was left.
 */
#include "screens/LoginScreen.h"

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Access.h"
#include "widgets/HudPanel.h"
#include "widgets/IconLineEdit.h"
#include "widgets/Icons.h"
#include "widgets/Page.h"
#include "widgets/PageHost.h"
#include "widgets/Progress.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QAction>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

namespace {

const QColor kGreen(0xFF34D399u);
const QColor kRed(hud::Alarm);
const QColor kFieldIcon(0xFF9FB3AEu);

QLineEdit* field(QWidget* parent, const QString& iconName)
{
    auto* e = new IconLineEdit(icon(iconName, kFieldIcon, 20), parent);
    e->setMinimumHeight(44);
    return e;
}

} // namespace

LoginScreen::LoginScreen(Session& session, QWidget* parent)
    : Page(QString(), parent)
    , m_session(session)
{
    auto* scroll = new QScrollArea;
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    auto* area = new QWidget;
    area->setObjectName(QStringLiteral("transparent"));
    auto* outer = new QVBoxLayout(area);
    outer->setContentsMargins(20, 20, 20, 20);

    auto* panel = new HudPanel(0.8);
    panel->setMaximumWidth(420);
    auto* col = new QVBoxLayout(panel);
    col->setContentsMargins(22, 22, 22, 22);
    col->setSpacing(12);

    m_icon = new QLabel(panel);
    m_icon->setAlignment(Qt::AlignCenter);
    auto* glow = new QGraphicsDropShadowEffect(m_icon);
    QColor shadow = kGreen;
    shadow.setAlphaF(0.7f);
    glow->setColor(shadow);
    glow->setBlurRadius(18);
    glow->setOffset(0, 0);
    m_icon->setGraphicsEffect(glow);
    col->addWidget(m_icon);

    m_heading = new TextLabel(QString(), panel);
    setTextStyle(m_heading, hudTheme().text.titleLarge);
    m_heading->setAlignment(Qt::AlignCenter);
    col->addWidget(m_heading);
    m_subtitle = new TextLabel(QString(), panel);
    setTextStyle(m_subtitle, hudTheme().text.bodySmall, QColor(hudTheme().palette.muted));
    m_subtitle->setAlignment(Qt::AlignCenter);
    col->addWidget(m_subtitle);

    m_passwordStep = new QWidget(panel);
    auto* pw = new QVBoxLayout(m_passwordStep);
    pw->setContentsMargins(0, 0, 0, 0);
    pw->setSpacing(12);
    m_user = field(m_passwordStep, QStringLiteral("person"));
    m_user->setObjectName(QStringLiteral("username"));
    m_password = field(m_passwordStep, QStringLiteral("lock"));
    m_password->setObjectName(QStringLiteral("password"));
    m_password->setEchoMode(QLineEdit::Password);
    // The action starts without an icon: redraw() sets the icon and the tooltip from
    // m_hidePassword. The line edit makes a tool button for the action, found below by its default
    // action.
    m_eye = m_password->addAction(QIcon(), QLineEdit::TrailingPosition);
    // The eye is a button of its own, reached with Tab after the password.
    for (QToolButton* button : m_password->findChildren<QToolButton*>())
        if (button->defaultAction() == m_eye) {
            button->setObjectName(QStringLiteral("showPassword"));
            button->setFocusPolicy(Qt::StrongFocus);
            button->setCursor(Qt::PointingHandCursor);
            // Kept so that redraw() can name the button like its tooltip. It stays null when no
            // matching button is found, which redraw() checks for.
            m_eyeButton = button;
        }
    pw->addWidget(m_user);
    pw->addWidget(m_password);
    col->addWidget(m_passwordStep);

    m_code = field(panel, QStringLiteral("pin"));
    m_code->setObjectName(QStringLiteral("code"));
    m_code->setInputMethodHints(Qt::ImhDigitsOnly);
    col->addWidget(m_code);

    // The site's refusal ("Invalid code.") in the alarm colour, as the one thing on the page that went wrong.
    QFont errorFont = hudTheme().text.bodyMedium.font();
    errorFont.setWeight(QFont::DemiBold);
    m_errorLabel = new TextLabel(QString(), panel);
    m_errorLabel->setObjectName(QStringLiteral("error"));
    m_errorLabel->setTextStyle(hudTheme().text.bodyMedium, kRed);
    m_errorLabel->setFont(errorFont);
    m_errorLabel->setAlignment(Qt::AlignCenter);
    col->addWidget(m_errorLabel);

    m_button = new QPushButton(panel);
    m_button->setObjectName(QStringLiteral("primary"));
    m_button->setMinimumHeight(44);
    // A layout inside the button centres the spinner over it, so the button keeps its place in the
    // form while redraw() swaps its label for the spinner.
    auto* inButton = new QHBoxLayout(m_button);
    inButton->setContentsMargins(0, 0, 0, 0);
    m_spinner = new Spinner(20, 2, kGreen, m_button);
    inButton->addWidget(m_spinner, 0, Qt::AlignCenter);
    col->addWidget(m_button);

    m_forgot = new TextLabel(QString(), panel);
    setTextStyle(m_forgot, hudTheme().text.bodySmall);
    m_forgot->setAlignment(Qt::AlignCenter);
    col->addWidget(m_forgot);

    auto* row = new QHBoxLayout;
    // The panel takes nearly all the width until it reaches its maximum of 420, and the two
    // stretches share the rest, which centres it. In a row 960 wide, about 270 is left on each
    // side.
    row->addStretch(1);
    row->addWidget(panel, 100);
    row->addStretch(1);
    outer->addLayout(row);
    outer->addStretch(1);
    scroll->setWidget(area);
    setBody(scroll);

    // Return in the user name moves on to the password; it submits only from the password or the
    // code. qOverload picks the setFocus() without arguments.
    connect(m_user, &QLineEdit::returnPressed, m_password, qOverload<>(&QWidget::setFocus));
    connect(m_password, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_code, &QLineEdit::returnPressed, this, &LoginScreen::submit);
    connect(m_button, &QPushButton::clicked, this, &LoginScreen::submit);
    connect(m_eye, &QAction::triggered, this, [this] {
        m_hidePassword = !m_hidePassword;
        redraw();
    });
    connect(&AppLang::instance(), &AppLang::changed, this, &LoginScreen::retranslate);
    // Comes after all widgets are made, because it writes to them, and so does the redraw() it
    // ends in.
    retranslate();
    setFirstFocus(m_user);
}

void LoginScreen::submit()
{
    // The return key calls this directly, without the button, so the state of the button alone
    // would not stop a second step from starting.
    if (m_busy)
        return;
    m_busy = true;
    m_error.clear();
    redraw();
    // A held token means the password was already accepted for the second step, so only the code
    // is sent with it; otherwise the user name and password are sent.
    auto task = m_mfaToken ? m_session.verifyMfa(*m_mfaToken, m_code->text())
                           : m_session.login(m_user->text(), m_password->text());
    // Skipped when the page is gone by the time the step answers.
    QCoro::connect(std::move(task), this, [this](const LoginResult& result) { onResult(result); });
}

void LoginScreen::onResult(const LoginResult& result)
{
    // A closing page can still exist when the answer comes, so the check for a destroyed page is
    // not enough. It is then left as it is.
    if (isClosing())
        return;
    m_busy = false;
    if (result.ok) {
        redraw();
        finish(true);
        return;
    }
    // Only the first token switches to the code step. A refused code falls through to the error
    // below and the held token stays, so another code can be tried without the password.
    if (result.mfaToken && !m_mfaToken) {
        m_mfaToken = result.mfaToken;
        m_error.clear();
        // This goes first because its redraw() hides the password step and shows the code field,
        // which must be visible to take the focus at once. It also sets the new heading that is
        // announced.
        retranslate();
        m_code->clear();
        m_code->setFocus();
        a11y::announce(this, m_heading->text());
        return;
    }
    // An answer without an error text gets the general message. The text is translated here and
    // kept in m_error, which redraw() and error() use as it stands.
    m_error = t(result.error.value_or(QStringLiteral("Sign-in failed.")));
    redraw();
    a11y::announce(this, m_error);
}

void LoginScreen::retranslate()
{
    setTitle(t("Sign in"));
    m_user->setPlaceholderText(t("Username"));
    m_user->setAccessibleName(t("Username"));
    m_password->setPlaceholderText(t("Password"));
    m_password->setAccessibleName(t("Password"));
    m_code->setPlaceholderText(t("Code"));
    m_code->setAccessibleName(t("Code"));
    m_forgot->setText(t("Forgot your password? Reset it on the website."));
    // The heading, the button and the eye have texts that depend on the state, so redraw()
    // translates those.
    redraw();
}

void LoginScreen::redraw()
{
    // Everything below is worked out from the fields and nothing is changed in them, so this can
    // be called again at any time and has to be called after each change of them.
    const bool code = onCodeStep();
    m_icon->setPixmap(iconPixmap(code ? QStringLiteral("verified_user") : QStringLiteral("smart_display"), kGreen, 46,
                                 devicePixelRatioF()));
    m_heading->setText(code ? t("Two-step verification") : t("Sign in to Health"));
    m_subtitle->setText(code ? t("Enter the 6-digit code from your authenticator app, or a backup code.")
                             : t("Use your VEXO account — the same username and password as the website."));
    m_passwordStep->setVisible(!code);
    m_code->setVisible(code);
    m_password->setEchoMode(m_hidePassword ? QLineEdit::Password : QLineEdit::Normal);
    m_eye->setIcon(
        icon(m_hidePassword ? QStringLiteral("visibility") : QStringLiteral("visibility_off"), kFieldIcon, 20));
    m_eye->setToolTip(m_hidePassword ? t("Show password") : t("Hide password"));
    if (m_eyeButton)
        m_eyeButton->setAccessibleName(m_eye->toolTip());
    m_errorLabel->setText(m_error);
    // Hidden while empty, so that it takes no room between the fields and the button.
    m_errorLabel->setVisible(!m_error.isEmpty());
    // Disabled, a focused button would pass the focus on to the next control; the press is ignored while busy.
    m_button->setEnabled(!m_busy || m_button->hasFocus());
    // While the spinner stands in its place, the label it showed is still what a reader hears.
    a11y::setBusy(m_button, m_busy);
    m_button->setText(m_busy ? QString() : (code ? t("Verify") : t("Sign in")));
    m_spinner->setVisible(m_busy);
}

void openSignIn(AppContext& ctx, QWidget* from)
{
    // The host of the context comes first, else the one found from the widget that asked. Without
    // either, no page is opened.
    PageHost* host = ctx.pages ? ctx.pages : PageHost::of(from);
    if (!host)
        return;
    auto* page = new LoginScreen(*ctx.session);
    RecordsStore* records = ctx.records;
    Session* session = ctx.session;
    QPointer<PageHost> said = host;
    // The store is the context of this connection, so the handler does not depend on the widget
    // that opened the page. The host is held weakly because it may be gone by the time the page
    // closes.
    QObject::connect(page, &Page::closed, records, [records, session, page, said](const QVariant& result) {
        if (result.isValid() && result.toBool()) {
            if (said && session->username())
                a11y::announce(said, tf("Signed in as {name}", {{QStringLiteral("name"), *session->username()}}));
            records->refresh();
            return;
        }
        // Left with no step running: no sign-in can still follow from this page, so there is
        // nothing to wait for.
        if (!page->isBusy())
            return;
        // Left while a step still runs: should that step sign the user in, the summary must follow all the same.
        const quint64 epoch = session->epoch();
        // The handler has to disconnect itself, but its connection is known only after connect()
        // returns. Both share this handle, which is filled in by the assignment below.
        auto once = std::make_shared<QMetaObject::Connection>();
        // Other changes (the start-up check of a stored session among them) can come first: only the next change
        // of account ends the wait.
        *once = QObject::connect(session, &Session::changed, records, [records, session, epoch, once] {
            // If the epoch was 4 when the page was left, changes that still report 4 are passed
            // over and the first one with another value ends the wait.
            if (session->epoch() == epoch)
                return;
            // Disconnected before the refresh, so one left page leads to one refresh at most; a
            // change that leaves nobody signed in ends the wait without any.
            QObject::disconnect(*once);
            if (session->signedIn())
                records->refresh();
        });
    });
    host->push(page);
}
