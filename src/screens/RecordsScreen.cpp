/*
 * Shows one of four views in a stack, chosen from the session and the records store. A change in
 * either of them, or of the language, runs refresh(), which works out the state anew, turns the
 * stack to it and fills in the error or the data view. The screen keeps no records of its own: the
 * retry button and the chips only ask the store, and the store's change signal brings the result
 * back here.
 */
#include "screens/RecordsScreen.h"

#include "app/AppContext.h"
#include "i18n/I18n.h"
#include "screens/SignInCard.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/LoadStates.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

RecordsScreen::RecordsScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    m_card = new SignInCard(ctx, m_stack);
    // The views are added in the order of the State values, since refresh() uses the state as the
    // index: card 0, loading 1, error 2, data 3. A new view needs the same place in both.
    m_stack->addWidget(m_card);

    m_stack->addWidget(new LoadingView(QColor(0xFF34D399u), m_stack));
    m_errorView = new RetryView(m_stack);
    m_stack->addWidget(m_errorView);
    connect(m_errorView, &RetryView::retry, this, [this] { m_ctx.records->refresh(); });

    m_dataView = new QWidget(m_stack);
    auto* dataLayout = new QVBoxLayout(m_dataView);
    dataLayout->setContentsMargins(16, 16, 16, 96);
    m_chips = new QWidget(m_dataView);
    new FlowLayout(m_chips, 8, 8);
    dataLayout->addWidget(m_chips);
    m_who = new TextLabel(QString(), m_dataView);
    setTextStyle(m_who, hudTheme().text.titleLarge);
    dataLayout->addWidget(m_who);
    dataLayout->addStretch(1);
    m_stack->addWidget(m_dataView);

    connect(m_ctx.session, &Session::changed, this, &RecordsScreen::refresh);
    connect(m_ctx.records, &RecordsStore::changed, this, &RecordsScreen::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &RecordsScreen::retranslate);
    retranslate();
}

void RecordsScreen::retranslate()
{
    refresh();
}

void RecordsScreen::refresh()
{
    const RecordsStore& records = *m_ctx.records;
    // The order of the tests matters. Signed out wins over a summary the store may still hold, and
    // a summary wins over an error, so a failed refresh does not take away records already on
    // show.
    if (!m_ctx.session->signedIn())
        m_state = State::SignedOut;
    else if (records.summary())
        m_state = State::Data;
    else if (records.error())
        m_state = State::Error;
    else
        m_state = State::Loading;

    m_stack->setCurrentIndex(static_cast<int>(m_state));
    // The error is read only in this state, which is chosen only when the store has one.
    if (m_state == State::Error)
        m_errorView->setTexts(t(*records.error()), t("Try again"));
    if (m_state == State::Data)
        rebuildSubjects();
}

void RecordsScreen::rebuildSubjects()
{
    const RecordsStore& records = *m_ctx.records;
    const Json subjects = records.subjects();
    auto* flow = m_chips->layout();
    // takeAt() hands over the layout item but not its widget, so the two are deleted separately.
    while (QLayoutItem* item = flow->takeAt(0)) {
        // A chip may be the sender of the click being handled: delete it once the event is done.
        if (item->widget())
            item->widget()->deleteLater();
        delete item;
    }
    // With a single subject there is nothing to choose: one subject gives no chips, three give
    // three.
    m_chips->setVisible(subjects.size() > 1);
    if (subjects.size() > 1) {
        for (const Json& s : subjects) {
            const QString key = json::str(s, "key");
            auto* chip = makeChip(json::str(s, "name", key), true, m_chips);
            chip->setChecked(key == records.subject());
            // The key is captured by value, because the list it comes from is local to this call.
            connect(chip, &QPushButton::clicked, this, [this, key] { m_ctx.records->pick(key); });
            flow->addWidget(chip);
        }
    }
    m_who->setText(records.subjectName());
}
