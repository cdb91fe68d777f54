#pragma once

#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "screens/records/RecordsKit.h"
#include "screens/records/RecordsPage.h"
#include "screens/records/RecordsScreen.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeAccounts.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeDesktop.h"
#include "support/FakeDocumentPicker.h"
#include "support/FakeRecords.h"
#include "support/FakeSite.h"
#include "support/Settle.h"
#include "support/TempPrefs.h"
#include "widgets/FormDialog.h"
#include "widgets/GlowLabel.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/TextLabel.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>
#include <ostream>

// GoogleTest finds PrintTo() by argument-dependent lookup, so it has to stand in QString's own
// namespace, the global one, and not in recordstest.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace recordstest {


// Every text a widget shows now, top to bottom: labels, painted lines, glowing figures and buttons.
inline QStringList shownTexts(const QWidget* root)
{
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        // Asks whether the widget would show if root did, so a section can be read even while its
        // window is hidden.
        if (!w->isVisibleTo(root))
            continue;
        if (auto* l = qobject_cast<const TextLabel*>(w))
            out << l->text();
        else if (auto* g = qobject_cast<const GlowLabel*>(w))
            out << g->text();
        else if (auto* b = qobject_cast<const QAbstractButton*>(w); b && !b->text().isEmpty())
            out << b->text();
        else if (auto* c = qobject_cast<const recordsui::PaintedChip*>(w))
            out << c->text();
        else if (auto* p = qobject_cast<const recordsui::PaintedLines*>(w))
            out << p->lines();
    }
    return out;
}

// The open form among a widget's children (closed ones wait for their deletion).
inline FormDialog* openForm(const QWidget* parent)
{
    // Null when no form is open, so a test that uses the result directly must have opened one
    // first.
    for (FormDialog* d : parent->findChildren<FormDialog*>())
        if (d->isVisible() && !d->answer())
            return d;
    return nullptr;
}

// The ASSERT macros need a function that returns void, and they leave only this function: after a
// failure here the calling test goes on.
inline void fill(FormDialog* form, const QString& key, const QString& value)
{
    QWidget* editor = form->editorFor(key);
    ASSERT_NE(editor, nullptr) << key.toStdString();
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(value);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        text->setPlainText(value);
    else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // Options are matched by their data, not by the label shown. findData() gives -1 for an
        // unknown value, and setting that index would silently clear the choice.
        const int i = box->findData(value);
        ASSERT_GE(i, 0) << key.toStdString() << " has no option " << value.toStdString();
        box->setCurrentIndex(i);
    }
}

// Counterpart of fill(): a combo box gives the data of its choice, not its label. An unknown key
// or another kind of editor reads as an empty string, the same as an empty field.
inline QString editorText(FormDialog* form, const QString& key)
{
    QWidget* editor = form->editorFor(key);
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        return line->text();
    if (auto* text = qobject_cast<QPlainTextEdit*>(editor))
        return text->toPlainText();
    if (auto* box = qobject_cast<QComboBox*>(editor))
        return box->currentData().toString();
    return {};
}

// The entry of a menu button with that value, or null.
inline QAction* menuEntry(QToolButton* button, const QString& value)
{
    // Matching on the action's data keeps the lookup independent of the language the labels are
    // in.
    QMenu* menu = recordsui::menuOf(button);
    if (!menu)
        return nullptr;
    for (QAction* a : menu->actions())
        if (a->data().toString() == value)
            return a;
    return nullptr;
}

inline QStringList menuLabels(QToolButton* button)
{
    QStringList out;
    if (QMenu* menu = recordsui::menuOf(button))
        for (QAction* a : menu->actions())
            out << a->text();
    return out;
}

using Pairs = QList<QPair<QString, QString>>;

// A page for one section alone: it records what the section asks of it.
class FakePage final : public RecordsPage
{
public:
    FakePage() { anchorWidget.resize(800, 600); }
    AppContext& context() override { return ctx; }
    // Sends nothing: the call is kept as a path with its plain string pairs, in the order given,
    // which a test can compare with ==.
    void act(const QString& path, const Fields& fields) override
    {
        Pairs pairs;
        for (const auto& [k, v] : fields)
            pairs.append({k, v});
        acts.append({path, pairs});
    }
    void toast(const QString& text) override { toasts << text; }
    QWidget* anchor() override { return &anchorWidget; }
    QString documentFolder() const override { return folder; }

    AppContext ctx;
    QWidget anchorWidget;
    QString folder;
    QList<QPair<QString, Pairs>> acts;
    QStringList toasts;
};

// The records page over the fake site's fixture accounts, signed in as asha, at a fixed moment.
class RecordsScreenTest : public ::testing::Test
{
public:
    void SetUp() override
    {
        fake.setClock([] { return QDateTime(QDate(2026, 3, 14), QTime(10, 30)); });
        // The context holds plain pointers to members of this fixture and owns none of them. They
        // have to be set before open() builds the screen from it. One FakeDesktop serves as
        // clipboard, files, urls and share.
        ctx.prefs = &*prefs;
        ctx.session = &session;
        ctx.records = &records;
        ctx.clipboard = &desktop;
        ctx.files = &desktop;
        ctx.urls = &desktop;
        ctx.share = &desktop;
        ctx.documents = &picker;
        ctx.pages = &host;
        host.resize(1000, 800);
    }

    void TearDown() override
    {
        // The page goes first, and pending events run, while the session, store and context it was
        // built on still exist; the members are destroyed only after TearDown().
        host.setHome(nullptr);
        settle();
        // The language is shared by the whole process, so one set by a test would otherwise carry
        // over into the next.
        AppLang::instance().set(QStringLiteral("en"));
        loadCatalogue(QString());
    }

    // Signs in, reads the summary and shows the page.
    void open(const QString& user = QStringLiteral("asha"), const QString& password = QStringLiteral("asha-demo-1"))
    {
        // An empty user skips the sign-in and keeps the session as it is: signed out, or signed in
        // by the test itself, as after a second login step.
        if (!user.isEmpty()) {
            ASSERT_TRUE(await(session.login(user, password)).ok);
        }
        await(records.refresh());
        screen = new RecordsScreen(ctx);
        screen->setDocumentFolder(docs.path() + QStringLiteral("/opened"));
        // Listens before the page is shown, so that no message from its first drawing is missed.
        toasts = std::make_unique<QSignalSpy>(screen, &RecordsScreen::toasted);
        host.setHome(screen);
        host.show();
        settle();
        drawWhole();
    }

    // Lets the page fill what it left for after the first frame (a few sections a turn) before a test looks.
    void drawWhole() const
    {
        // Gives up after 20 seconds without failing; the checks that follow in the test then show
        // what is missing.
        QElapsedTimer waited;
        waited.start();
        while (!screen->drawnWhole() && waited.elapsed() < 20'000)
            settle(1);
        // The last part's layout pass is posted by the part itself: let it place what it added.
        settle();
    }

    // Null if the section is not a T. Asking the screen for a section it has not drawn yet draws
    // it at once, which counts in builds().
    template <typename T = recordsui::RecordsSection> T* section(RecordsScreen::Section place) const
    {
        return qobject_cast<T*>(screen->section(place));
    }

    // Waits for the page's next message and answers it.
    QString nextToast(int timeoutMs = 20'000)
    {
        // Messages are taken one by one, in order, even if they came before the call. With shown
        // at 0, the first message makes the count 1, entry 0 is returned and shown becomes 1. A
        // time-out leaves shown as it was. Needs the spy that open() creates.
        const qsizetype seen = shown;
        if (!QTest::qWaitFor([&] { return toasts->count() > seen; }, timeoutMs))
            return QStringLiteral("(no message)");
        ++shown;
        settle();
        return toasts->at(seen).at(0).toString();
    }

    // Searches from the newest request back; null if nothing was posted. The pointer leads into
    // the site's own list, so read it before more requests are made.
    const RecordedRequest* lastPost() const
    {
        for (auto it = site.requests().crbegin(); it != site.requests().crend(); ++it)
            if (it->method == "POST")
                return &*it;
        return nullptr;
    }

    // Opening the page already reads the summary, so compare counts taken before and after an
    // action.
    int summaryReads() const { return site.count("GET", QStringLiteral("/api/v1/health/summary")); }

    Json summary() const { return records.summary() ? *records.summary() : Json::object(); }

    // The id of the entry of a summary list at an index.
    qint64 idOf(const char* list, size_t index = 0) const
    {
        // The copy has to stay in a named variable, because l refers into it. An index past the
        // end gives -1, as does an entry without a usable id.
        const Json held = summary();
        const Json& l = json::array(held, list);
        return index < l.size() ? json::integer(l[index], "id", -1) : -1;
    }

    // The order of the members matters: each is built from those above it, the fakes from the
    // site, the session from prefs, credentials and site, the store from the session. Destruction
    // runs the other way round.
    FakeSite site;
    FakeAccounts accounts{site, QStringLiteral(HEALTH_SOURCE_DIR "/tools/fake-site/data")};
    FakeRecords fake{site, accounts};
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
    FakeDesktop desktop;
    FakeDocumentPicker picker;
    QTemporaryDir docs;
    AppContext ctx;
    PageHost host;
    // The page under test. A test may put a new one here and in the host; section() and
    // drawWhole() then follow it, while toasts still listens to the page open() made.
    RecordsScreen* screen = nullptr;
    std::unique_ptr<QSignalSpy> toasts;
    qsizetype shown = 0;
};

} // namespace recordstest
