#include "screens/records/RecordsScreen.h"

#include "context/AppContext.h"
#include "engine/records/RecordDocuments.h"
#include "engine/records/RecordsRules.h"
#include "i18n/I18n.h"
#include "screens/SignInCard.h"
#include "screens/records/ActivitySection.h"
#include "screens/records/DocumentsSection.h"
#include "screens/records/GoalsSection.h"
#include "screens/records/InsightsSection.h"
#include "screens/records/LinkCards.h"
#include "screens/records/ProfileCard.h"
#include "screens/records/RecordLinks.h"
#include "screens/records/RemindersSection.h"
#include "screens/records/SymptomsSection.h"
#include "screens/records/VitalsSection.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "widgets/Access.h"
#include "widgets/Common.h"
#include "widgets/FlowLayout.h"
#include "widgets/Icons.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/Progress.h"
#include "widgets/StepQueue.h"
#include "widgets/TextLabel.h"
#include "widgets/Theme.h"

#include <QCoro/QCoroTask>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <utility>

namespace {

// Holds the records list and answers a fixed size hint: the list's own hint lays out every text of the page
// at full width, and the stack above asks for it on every layout. The list fills the holder, placed without a
// layout: a box layout would ask it for that same hint each time it places it.
class ListHolder final : public QWidget
{
public:
    explicit ListHolder(QWidget* parent)
        : QWidget(parent)
    {}
    // The list is made under the holder: a scroll area moved under a parent afterwards is restyled part by part.
    void setList(QWidget* list)
    {
        m_list = list;
        list->setGeometry(rect());
    }
    QSize sizeHint() const override { return QSize(PageList::maxChildWidth, 600); }
    QSize minimumSizeHint() const override { return QSize(0, 0); }

protected:
    void resizeEvent(QResizeEvent*) override
    {
        if (m_list)
            m_list->setGeometry(rect());
    }

private:
    QWidget* m_list = nullptr;
};

// The space between the parts of the page.
constexpr int kGap = 12;

// Each section with the summary members it is drawn from: a section is built again only when one of them
// changed, so an action redraws what it touched and leaves the rest (and the reader's place) alone.
struct SectionKind
{
    std::vector<const char*> keys;
    QWidget* (*make)(const Json& summary, RecordsScreen& page, QWidget* parent);
};

// Built under its parent from the start: a tree moved under a parent afterwards is restyled widget by widget.
template <typename T> QWidget* make(const Json& summary, RecordsScreen& page, QWidget* parent)
{
    return new T(summary, page, parent);
}

const std::array<SectionKind, RecordsScreen::kSections>& sectionKinds()
{
    static const std::array<SectionKind, RecordsScreen::kSections> kinds = {{
        {{},
         [](const Json&, RecordsScreen& page, QWidget* parent) -> QWidget* {
             return new RecordLinks(page.context(), parent);
         }},
        {{"profile"}, make<ProfileCard>},
        {{"insights", "coach"}, make<InsightsSection>},
        {{"bmi", "bmi_note", "vitals", "vital_kinds"}, make<VitalsSection>},
        {{"reminders"}, make<RemindersSection>},
        {{"daily", "today", "steps_goal", "steps_discount"}, make<ActivitySection>},
        {{"symptoms"}, make<SymptomsSection>},
        {{"goals", "vital_kinds"}, make<GoalsSection>},
        {{"sync_keys"}, make<SyncCard>},
        {{"records", "record_kinds"}, make<DocumentsSection>},
        {{"shares"}, make<ShareCard>},
    }};
    return kinds;
}

bool sameMembers(const Json& a, const Json& b, const std::vector<const char*>& keys)
{
    for (const char* key : keys) {
        const Json* x = json::member(a, key);
        const Json* y = json::member(b, key);
        if (bool(x) != bool(y) || (x && *x != *y))
            return false;
    }
    return true;
}

} // namespace

RecordsScreen::RecordsScreen(AppContext& ctx, QWidget* parent)
    : QWidget(parent)
    , m_ctx(ctx)
    , m_documentFolder(records::defaultDocumentFolder())
{
    const HudTheme& theme = hudTheme();
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    m_stack = new QStackedWidget(this);
    layout->addWidget(m_stack);

    // The sign-in card is made when it is first needed: a signed-in person mostly never sees it.
    m_loading = new LoadingView(argb(hud::Accent), m_stack);
    m_stack->addWidget(m_loading);

    // The records: the chips, the links and the refresh button at their end, the busy bar, the sections, the
    // footer. With one person there are no chips, and the links share their row with the refresh button.
    auto* top = new QWidget;
    top->setObjectName(QStringLiteral("recordsTop"));
    auto* topRow = new QHBoxLayout(top);
    topRow->setContentsMargins(0, 0, 0, 0);
    auto* heads = new QVBoxLayout;
    heads->setContentsMargins(0, 0, 0, 0);
    heads->setSpacing(12);
    m_chips = new QWidget(top);
    m_chips->setObjectName(QStringLiteral("subjectChips"));
    new FlowLayout(m_chips, 8, 8);
    heads->addWidget(m_chips);
    topRow->addLayout(heads, 1);
    m_refresh = makeIconButton(QStringLiteral("refresh"), QString(), argb(hud::Accent), top);
    m_refresh->setObjectName(QStringLiteral("refresh"));
    topRow->addWidget(m_refresh, 0, Qt::AlignRight | Qt::AlignTop);
    connect(m_refresh, &QToolButton::clicked, this, [this] { m_ctx.records->refresh(); });
    // The desktop's pull to refresh: the button, and F5 while the page has the focus.
    auto* f5 = new QShortcut(QKeySequence::Refresh, this);
    f5->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f5, &QShortcut::activated, this, [this] {
        if (m_state == State::Data)
            m_ctx.records->refresh();
    });

    m_top = top;
    QList<QWidget*> children{top};
    for (int i = 0; i < kSections; ++i) {
        m_slots[i] = new QWidget;
        auto* slotLayout = new QVBoxLayout(m_slots[i]);
        slotLayout->setContentsMargins(0, 0, 0, 0);
        if (i == int(Section::Links))
            heads->addWidget(m_slots[i]);
        else
            children << m_slots[i];
    }
    m_footer = new TextLabel({}, theme.text.bodySmall);
    m_footer->setObjectName(QStringLiteral("footer"));
    m_footer->setColor(QColor::fromRgba(theme.palette.muted));
    m_footer->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    children << m_footer;
    auto* holder = new ListHolder(m_stack);
    m_list = new PageList(children, kGap, holder);
    holder->setList(m_list);
    m_listHolder = holder;
    m_stack->addWidget(m_listHolder);
    // The busy bar stands in the gap under the top row, over the page rather than in its column: a re-read then
    // moves no section, so showing and hiding the bar repaints the bar's strip and not the whole window.
    // The list's content paints nothing of its own: grown as parts are filled below the window, it repaints only
    // what it newly covers, and each part repaints where it moved (a scroll or a narrower window still repaints
    // the whole of it).
    m_list->widget()->setAttribute(Qt::WA_StaticContents);
    m_busy = new LinearProgress(2, m_list->widget());
    m_busy->setObjectName(QStringLiteral("busy"));
    m_busy->hide();
    m_busy->stackUnder(m_slots[size_t(Section::Profile)]); // read after the top row, as it stands
    top->installEventFilter(this);
    m_steps = new StepQueue(this);
    m_list->viewport()->installEventFilter(this);

    connect(m_ctx.session, &Session::changed, this, &RecordsScreen::refresh);
    connect(m_ctx.records, &RecordsStore::changed, this, &RecordsScreen::refresh);
    connect(&AppLang::instance(), &AppLang::changed, this, &RecordsScreen::retranslate);
    retranslate();
}

// The first read failed: the cloud, the reason and "Try again". Made when first needed, as the sign-in card.
void RecordsScreen::makeErrorView()
{
    const HudTheme& theme = hudTheme();
    m_errorView = new QWidget(m_stack);
    auto* errorColumn = new QVBoxLayout(m_errorView);
    errorColumn->addStretch(1);
    auto* cloud = new QLabel(m_errorView);
    cloud->setPixmap(
        iconPixmap(QStringLiteral("cloud_off"), QColor::fromRgba(theme.palette.muted), 48, devicePixelRatioF()));
    errorColumn->addWidget(cloud, 0, Qt::AlignHCenter);
    m_errorText = new TextLabel({}, theme.text.bodyLarge, m_errorView);
    m_errorText->setObjectName(QStringLiteral("error"));
    m_errorText->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_errorText->setMaximumWidth(560);
    auto* textBox = new QWidget(m_errorView);
    auto* textLayout = new QVBoxLayout(textBox);
    textLayout->setContentsMargins(16, 16, 16, 16);
    textLayout->addWidget(m_errorText);
    errorColumn->addWidget(textBox, 0, Qt::AlignHCenter);
    m_retry = new QPushButton(m_errorView);
    m_retry->setObjectName(QStringLiteral("retry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    errorColumn->addWidget(m_retry, 0, Qt::AlignHCenter);
    errorColumn->addStretch(2);
    m_stack->addWidget(m_errorView);
    connect(m_retry, &QPushButton::clicked, this, [this] { m_ctx.records->refresh(); });
    m_retry->setText(t("Try again"));
}

QWidget* RecordsScreen::section(Section place) const
{
    const auto i = static_cast<size_t>(place);
    m_list->fillNow(m_slots[i]);
    return m_built[i];
}

void RecordsScreen::afterFirstFrame(QObject* context, std::function<void()> part)
{
    // A section filled after the frame (scrolled near, or in the list's own turns) leaves its parts to the
    // queue too: run at once, fifty medicines would make one turn of their section.
    if (m_listDrawn)
        m_steps->add([context = QPointer<QObject>(context), part = std::move(part)] {
            if (context)
                part();
        });
    else
        m_afterFrame.emplace_back(context, std::move(part));
}

bool RecordsScreen::drawnWhole() const
{
    if (!m_afterFrame.empty() || !m_steps->isEmpty())
        return false;
    for (QWidget* slot : m_slots)
        if (m_list->isDeferred(slot))
            return false;
    return true;
}

bool RecordsScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_top && (event->type() == QEvent::Move || event->type() == QEvent::Resize)) {
        const QRect row = m_top->geometry();
        m_busy->setGeometry(row.x(), row.bottom() + 1 + (kGap - m_busy->height()) / 2, row.width(), m_busy->height());
    }
    if (event->type() == QEvent::Paint && watched == m_list->viewport() && !m_listDrawn) {
        // The first frame is being drawn: what waited for it follows from the next turn on.
        m_listDrawn = true;
        for (auto& [context, part] : std::exchange(m_afterFrame, {}))
            m_steps->add([context = std::move(context), part = std::move(part)] {
                if (context)
                    part();
            });
    }
    return QWidget::eventFilter(watched, event);
}

void RecordsScreen::act(const QString& path, const Fields& fields)
{
    QCoro::connect(m_ctx.records->actAnswer(path, fields), this, [this](const RecordsStore::Answer& answer) {
        if (answer.failed)
            toastError(t(answer.text));
        else
            toast(t(answer.text));
    });
}

void RecordsScreen::toast(const QString& text)
{
    if (PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this))
        host->showMessage(text);
    Q_EMIT toasted(text);
}

void RecordsScreen::toastError(const QString& text)
{
    if (PageHost* host = m_ctx.pages ? m_ctx.pages : PageHost::of(this))
        host->showError(text);
    Q_EMIT toasted(text);
}

void RecordsScreen::retranslate()
{
    if (m_retry)
        m_retry->setText(t("Try again"));
    m_refresh->setToolTip(t("Refresh"));
    m_refresh->setAccessibleName(t("Refresh"));
    m_footer->setText(t("Guidance, not diagnosis — always consult your doctor for medical decisions."));
    m_chipsFor.clear();
    m_drawnVersion = 0;
    refresh();
}

void RecordsScreen::refresh()
{
    const RecordsStore& records = *m_ctx.records;
    if (!m_ctx.session->signedIn())
        m_state = State::SignedOut;
    else if (records.summary())
        m_state = State::Data;
    else if (records.error())
        m_state = State::Error;
    else
        m_state = State::Loading;

    switch (m_state) {
    case State::SignedOut:
        if (!m_card) {
            m_card = new SignInCard(m_ctx, m_stack);
            m_stack->insertWidget(0, m_card);
        }
        m_stack->setCurrentWidget(m_card);
        break;
    case State::Loading:
        m_stack->setCurrentWidget(m_loading);
        break;
    case State::Error:
        if (!m_errorView)
            makeErrorView();
        m_errorText->setText(t(*records.error()));
        m_stack->setCurrentWidget(m_errorView);
        break;
    case State::Data:
        syncSubjects();
        m_busy->setVisible(records.loading());
        m_refresh->setEnabled(!records.loading());
        syncSections(m_drawnVersion == 0);
        m_stack->setCurrentWidget(m_listHolder);
        break;
    }
}

void RecordsScreen::syncSubjects()
{
    const RecordsStore& records = *m_ctx.records;
    const Json subjects = records.subjects();
    const QString shape = json::dump(subjects) + u'\n' + records.subject();
    if (shape == m_chipsFor)
        return;
    m_chipsFor = shape;
    QLayout* flow = m_chips->layout();
    while (QLayoutItem* item = flow->takeAt(0)) {
        // A chip may be the sender of the click being handled: it goes once the event is done.
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        delete item;
    }
    // One person: no chips.
    m_chips->setVisible(subjects.size() > 1);
    if (subjects.size() < 2)
        return;
    for (const Json& s : subjects) {
        if (!s.is_object())
            continue;
        const QString key = json::str(s, "key");
        QString name = records::oneLine(json::str(s, "name"));
        if (key == QLatin1String("self"))
            name += QStringLiteral(" (") + t("me") + u')';
        QPushButton* chip = makeChip(recordsui::buttonText(name), true, m_chips);
        chip->setObjectName(QStringLiteral("subject"));
        chip->setProperty("subject", key);
        chip->setChecked(key == records.subject());
        // Tapping the chosen one reads its records again too.
        connect(chip, &QPushButton::clicked, this, [this, chip, key] {
            chip->setChecked(key == m_ctx.records->subject());
            m_ctx.records->pick(key);
        });
        flow->addWidget(chip);
    }
    a11y::setChoiceGroup(m_chips->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly));
}

void RecordsScreen::syncSections(bool all)
{
    const RecordsStore& records = *m_ctx.records;
    if (!all && records.summaryVersion() == m_drawnVersion)
        return;
    const Json& summary = *records.summary();
    const auto& kinds = sectionKinds();
    std::vector<size_t> changed;
    for (size_t i = 0; i < kinds.size(); ++i) {
        const bool held = m_built[i] || m_list->isDeferred(m_slots[i]);
        if (!all && held && sameMembers(summary, m_drawn, kinds[i].keys))
            continue;
        changed.push_back(i);
        if (QWidget* old = m_built[i]) {
            // Its button may be the sender of what is being handled.
            old->hide();
            m_slots[i]->layout()->removeWidget(old);
            old->deleteLater();
            m_built[i] = nullptr;
            fillSection(i, summary);
        } else if (i == size_t(Section::Links)) {
            fillSection(i, summary); // in the top row, always in view
        } else {
            // A section not drawn yet waits until it is scrolled near or the page has been drawn: most of a
            // heavy account's page is below the first screen.
            m_list->defer(m_slots[i], [this, i] { fillSection(i, m_drawn); });
        }
    }
    if (all || !summary.is_object() || !m_drawn.is_object()) {
        m_drawn = summary;
    } else {
        // Only the members of the sections drawn anew are copied: the rest are equal already, and a heavy
        // account's readings are most of the summary.
        for (size_t i : changed)
            for (const char* key : kinds[i].keys) {
                if (const Json* value = json::member(summary, key))
                    m_drawn[key] = *value;
                else
                    m_drawn.erase(key);
            }
    }
    m_drawnVersion = records.summaryVersion();
}

void RecordsScreen::fillSection(size_t place, const Json& summary)
{
    m_built[place] = sectionKinds()[place].make(summary, *this, m_slots[place]);
    m_slots[place]->layout()->addWidget(m_built[place]);
    ++m_builds[place];
}
