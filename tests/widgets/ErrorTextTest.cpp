/*
 * Puts two error views through a failure and checks, at three window widths, that the message
 * keeps its words, fits its box and stays inside the window. widestLanguage chooses the language
 * by measuring, wholeIn judges the text and geometry, and the fixture loads the catalogue they
 * rely on. The first test hands texts straight to a RetryView; the second brings a RemotePage to
 * its failed state through a fake site. The current language is shared through AppLang, so it is
 * put back to English after measuring and after each test.
 */
#include "context/AppContext.h"
#include "i18n/I18n.h"
#include "store/RecordsStore.h"
#include "store/Session.h"
#include "support/Await.h"
#include "support/FakeCredentialStore.h"
#include "support/FakeSite.h"
#include "support/Settle.h"
#include "support/TempPrefs.h"
#include "widgets/LoadStates.h"
#include "widgets/PageHost.h"
#include "widgets/PageList.h"
#include "widgets/RemotePage.h"
#include "widgets/TextLabel.h"

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

// The error views say why a page is empty: every word of the message must show, whatever the window's width
// and the language. Each message is tried in the language whose translation of it is the widest.

namespace {

const int kWidths[] = {1280, 700, 420};


// The language whose translation of `text` is the widest in `font`.
QString widestLanguage(const QString& text, const QFont& font)
{
    // English stays the answer unless a translation is strictly wider, and on a tie the earlier
    // code is kept.
    QString best = u"en"_s;
    qreal widest = 0;
    for (const QString& code : languageCodes()) {
        // The translation follows the current language, so the language has to be set before the
        // text is looked up.
        AppLang::instance().set(code);
        const QString shown = t(text);
        // Each translation is measured in the font picked for that very text, as wholeIn does for
        // its line height.
        const qreal w = QFontMetricsF(fontForText(font, shown)).horizontalAdvance(shown);
        if (w > widest) {
            widest = w;
            best = code;
        }
    }
    // The caller gets only the code back and must set that language itself.
    AppLang::instance().set(u"en"_s);
    return best;
}

// Wrapping may drop the blank at a line's end, so texts are compared without blanks: "one two"
// broken into "one" and "two" joins to "onetwo", which equals the stripped original.
QString withoutSpaces(QString s)
{
    return s.remove(QRegularExpression(u"\\s"_s));
}

// The label paints all of its text, every line inside its own box and its box inside the window.
::testing::AssertionResult wholeIn(const TextLabel* label, const QWidget* window)
{
    if (!label->isVisible())
        return ::testing::AssertionFailure() << "the text is not shown";
    const QStringList lines = label->linesFor(label->width());
    if (withoutSpaces(lines.join(QString())) != withoutSpaces(label->text()))
        return ::testing::AssertionFailure() << "words are lost: " << lines.join(u" / "_s).toStdString();
    // The box must hold every line at full height: three lines of 20 px need 60, so a box 59 px
    // high fails.
    const int needed = int(lines.size()) * lineHeightFor(fontForText(label->font(), label->text()), label->text());
    if (needed > label->height())
        return ::testing::AssertionFailure() << lines.size() << " lines need " << needed << " px, the box is "
                                             << label->height() << " px high at " << label->width() << " px wide";
    // The label's place is mapped to window coordinates, which requires the window to be an
    // ancestor of the label.
    const QRect box(label->mapTo(window, QPoint(0, 0)), label->size());
    if (!window->rect().contains(box))
        return ::testing::AssertionFailure() << "the box leaves the window";
    return ::testing::AssertionSuccess();
}

class ErrorText : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so no test goes on without its
    // catalogue.
    void SetUp() override
    {
        QFile f(u":/assets/i18n.json"_s);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        loadCatalogue(QString::fromUtf8(f.readAll()));
    }
    // Language and catalogue outlive the test, so both are reset for whatever runs next in the
    // process, even after a failed assertion.
    void TearDown() override
    {
        AppLang::instance().set(u"en"_s);
        loadCatalogue(QString());
    }
};

} // namespace

TEST_F(ErrorText, TheRetryViewShowsEveryWordOfTheLongestTranslation)
{
    // What the tabs that load a document or the records summary put in the view.
    const char* messages[] = {
        "Could not reach VEXO — check your internet connection.",
        "Could not load the foods.",
        "The yoga and breathing guide could not be loaded.",
        "The habits guide could not be loaded.",
    };
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    // Without margins the view gets the window's full width, so the widths tried are the view's
    // own.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new RetryView(&window);
    layout->addWidget(view);
    auto* label = view->findChild<TextLabel*>();
    ASSERT_NE(label, nullptr);
    for (const char* message : messages) {
        const QString lang = widestLanguage(QString::fromUtf8(message), label->font());
        AppLang::instance().set(lang);
        // If the text came back unchanged, the widths below would say nothing about long
        // translations, so the test stops.
        ASSERT_NE(t(message), QString::fromUtf8(message)) << "the catalogue translates " << message;
        view->setTexts(t(message), t("Try again"));
        for (int width : kWidths) {
            window.resize(width, 800);
            window.show();
            settle();
            EXPECT_TRUE(wholeIn(label, &window)) << message << " in " << lang.toStdString() << " at " << width;
        }
    }
}

TEST_F(ErrorText, TheServerBackedPageShowsEveryWordOfTheLongestTranslation)
{
    FakeSite site;
    TempPrefs prefs;
    FakeCredentialStore creds;
    Session session{*prefs, creds, site.baseUrl()};
    RecordsStore records{session};
    site.route("POST", u"/api/v1/auth/login"_s, FakeResponse::json(R"({"token":"tok","user":{"username":"asha"}})"));
    site.route("GET", u"/api/v1/health/summary"_s,
               FakeResponse::json(R"({"subject":"self","subjects":[{"key":"self","name":"Asha"}]})"));
    // Login and summary succeed and only this request is dropped, so the page fails with the
    // network message and not for want of a session.
    site.route("GET", u"/api/v1/health/intake"_s, FakeResponse::drop());
    ASSERT_TRUE(await(session.login(u"asha"_s, u"pw"_s)).ok);
    await(records.refresh());
    PageHost host{new QLabel(u"home"_s)};
    AppContext ctx;
    ctx.records = &records;
    ctx.pages = &host;
    host.resize(800, 600);
    host.show();

    auto* page = new RemotePage(
        ctx, u"Intake"_s, [](RecordsStore& r) { return r.page(u"intake"_s); },
        [](const Json&, RemoteCtl&) -> QWidget* { return new PageList(QList<QWidget*>{}); });
    // The spy is attached before the push, so a reload reported as early as that is still counted.
    QSignalSpy reloaded(page, &RemotePage::reloaded);
    host.push(page);
    ASSERT_TRUE(QTest::qWaitFor([&] { return reloaded.count() >= 1; }, 20'000));
    ASSERT_EQ(page->state(), RemotePage::State::Failed);
    ASSERT_EQ(page->error(), RecordsStore::networkText());

    // The label is found by its English text, so the search must come before the language changes.
    // If several labels match, the last one is used.
    TextLabel* label = nullptr;
    for (auto* candidate : page->findChildren<TextLabel*>())
        if (candidate->text() == RecordsStore::networkText())
            label = candidate;
    ASSERT_NE(label, nullptr);
    const QString lang = widestLanguage(RecordsStore::networkText(), label->font());
    // The page is already showing its error here, so the label has to take up the new language in
    // place.
    AppLang::instance().set(lang);
    settle();
    ASSERT_EQ(label->text(), t(RecordsStore::networkText()));
    for (int width : kWidths) {
        host.resize(width, 800);
        settle();
        EXPECT_TRUE(wholeIn(label, &host)) << "in " << lang.toStdString() << " at " << width;
    }
}
