/*
 * Fills in FormDialog's editors, saves or cancels, and checks validation, the answer's order and
 * trimming, choices, submission and translated texts. Small helpers build the field specs and fill
 * an editor by its key. Without a submit handler a valid save finishes the dialog at once; with
 * one, the dialog stays open until the handler's Settle callback reports the outcome. Dialogs made
 * by formDialog hand their caller an optional answer, which is empty after a cancel.
 */
#include "widgets/FormDialog.h"

#include "i18n/I18n.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The flags arrive as required, then number, but the spec takes number first. All are bool, so a
// swapped pair would still compile. The second string is the key in upper case, so "value" goes
// with "VALUE".
FieldSpec text(const char* key, bool required = false, bool number = false, bool multiline = false)
{
    return FieldSpec{
        QString::fromLatin1(key), QString::fromLatin1(key).toUpper(), number, required, multiline, std::nullopt};
}

// The options are set even when the list is empty, which keeps a choice without options distinct
// from a text field.
FieldSpec choice(const char* key, QList<QPair<QString, QString>> options)
{
    return FieldSpec{QString::fromLatin1(key), QString::fromLatin1(key), false, false, false, std::move(options)};
}

// Sets the whole text at once, replacing what was there. An editor of another type, such as a
// combo box, is left as it is without a failure.
void type(FormDialog& d, const char* key, const QString& value)
{
    QWidget* w = d.editorFor(QString::fromLatin1(key));
    if (auto* line = qobject_cast<QLineEdit*>(w))
        line->setText(value);
    else if (auto* plain = qobject_cast<QPlainTextEdit*>(w))
        plain->setPlainText(value);
}

// Each pair holds the key that is answered, then the text that is shown.
const QList<QPair<QString, QString>> kinds = {{QStringLiteral("weight"), QStringLiteral("Weight")},
                                              {QStringLiteral("bp"), QStringLiteral("Blood pressure")}};

} // namespace

TEST(FormDialog, NumbersFollowAnExplicitGrammar)
{
    // A sign, leading zeros, an exponent and a missing digit group on one side of the point are
    // all accepted.
    for (const char* ok : {"12.5", "-3", "+4", ".5", "5.", "0", "007", "1e5", "1.5E-3", "-2.e+7"})
        EXPECT_TRUE(isFormNumber(QString::fromLatin1(ok))) << ok;
    // "1e400" and "-1e999" are well formed but beyond the largest double, about 1.8e308. Blanks at
    // either end are refused here, so the dialog has to trim before it asks.
    for (const char* bad : {"12,5", "NaN", "nan", "inf", "-Infinity", "Infinity", "1e400", "-1e999", "", ".", "-",
                            "1.2.3", "--1", "1e", "e5", "0x10", " 12", "12 ", "1_000"})
        EXPECT_FALSE(isFormNumber(QString::fromLatin1(bad))) << bad;
    EXPECT_FALSE(isFormNumber(QStringLiteral("१२"))) << "other digits are not numbers here";
    EXPECT_FALSE(isFormNumber(QStringLiteral("１２")));
}

TEST(FormDialog, RequiredComesBeforeNumberAndSaveDoesNothingUntilValid)
{
    FormDialog d(QStringLiteral("Reading"), {text("value", true, true), text("note")});
    // Three blanks count as empty, so the field reports that it is required and not that it is no
    // number.
    type(d, "value", QStringLiteral("   "));
    EXPECT_FALSE(d.save());
    EXPECT_EQ(d.errorFor(QStringLiteral("value")), QStringLiteral("Required"));
    EXPECT_FALSE(d.answer().has_value());
    EXPECT_EQ(d.result(), 0);

    type(d, "value", QStringLiteral("12,5"));
    EXPECT_FALSE(d.save());
    EXPECT_EQ(d.errorFor(QStringLiteral("value")), QStringLiteral("Enter a number"));
    EXPECT_EQ(d.errorFor(QStringLiteral("note")), QString());

    // The blanks around "-3" are trimmed before the number check, which would refuse them, and the
    // answer holds the trimmed text.
    type(d, "value", QStringLiteral(" -3 "));
    EXPECT_TRUE(d.save());
    EXPECT_EQ(d.errorFor(QStringLiteral("value")), QString());
    EXPECT_EQ(d.result(), int(QDialog::Accepted));
    EXPECT_EQ(d.answer()->value(QStringLiteral("value")), QStringLiteral("-3"));
}

TEST(FormDialog, AnswerListsTextFieldsThenChoicesTrimmed)
{
    // The choice stands second in the form but last in the answer: a, b, c, d comes out as a, c,
    // d, b.
    FormDialog d(QStringLiteral("Plan"),
                 {text("a"), choice("b", kinds), text("c", false, true), text("d", false, false, true)},
                 Fields{{QStringLiteral("a"), QStringLiteral("  padded  ")}});
    // The blanks show while editing and are gone from the answer.
    EXPECT_EQ(qobject_cast<QLineEdit*>(d.editorFor(QStringLiteral("a")))->text(), QStringLiteral("  padded  "));
    // Trimming takes the last line break and leaves the one between the lines.
    type(d, "d", QStringLiteral("line one\nline two\n"));
    ASSERT_TRUE(d.save());
    const Fields answer = *d.answer();
    ASSERT_EQ(answer.size(), 4);
    EXPECT_EQ(answer.entries()[0], (Fields::Entry{QStringLiteral("a"), QStringLiteral("padded")}));
    EXPECT_EQ(answer.entries()[1], (Fields::Entry{QStringLiteral("c"), QString()})) << "empty optional number";
    EXPECT_EQ(answer.entries()[2], (Fields::Entry{QStringLiteral("d"), QStringLiteral("line one\nline two")}));
    EXPECT_EQ(answer.entries()[3], (Fields::Entry{QStringLiteral("b"), QStringLiteral("weight")}));
}

TEST(FormDialog, ChoicesStartOnTheInitialKeyOrTheFirstOption)
{
    // "Weight" is an option's shown text and not its key, and the answer is the first option's
    // key, "weight".
    FormDialog unknown(QStringLiteral("x"), {choice("kind", kinds)},
                       Fields{{QStringLiteral("kind"), QStringLiteral("Weight")}});
    ASSERT_TRUE(unknown.save());
    EXPECT_EQ(unknown.answer()->value(QStringLiteral("kind")), QStringLiteral("weight"));

    FormDialog known(QStringLiteral("x"), {choice("kind", kinds)},
                     Fields{{QStringLiteral("kind"), QStringLiteral("bp")}});
    auto* box = qobject_cast<QComboBox*>(known.editorFor(QStringLiteral("kind")));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->currentText(), QStringLiteral("Blood pressure"));
    // Picking another option by hand replaces the initial one in the answer.
    box->setCurrentIndex(0);
    ASSERT_TRUE(known.save());
    EXPECT_EQ(known.answer()->value(QStringLiteral("kind")), QStringLiteral("weight"));

    // With nothing to choose from, saving still succeeds and the key is answered with an empty
    // text.
    FormDialog empty(QStringLiteral("x"), {choice("kind", {})});
    ASSERT_TRUE(empty.save());
    EXPECT_EQ(empty.answer()->value(QStringLiteral("kind")), QString());
}

TEST(FormDialog, CancelAndEscapeAnswerNothing)
{
    QWidget parent;
    parent.resize(600, 500);
    parent.show();
    int calls = 0;
    // Starts out holding a value, so finding it empty later proves that the callback was given an
    // empty answer.
    std::optional<Fields> got = Fields{};
    FormDialog* d = formDialog(&parent, QStringLiteral("x"), {text("a", true)}, [&](std::optional<Fields> v) {
        ++calls;
        got = v;
    });
    // The required field is still empty, which does not hold up a cancel.
    QTest::keyClick(d, Qt::Key_Escape);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(got.has_value());

    FormDialog* saved = formDialog(
        &parent, QStringLiteral("x"), {text("a", true)},
        [&](std::optional<Fields> v) {
            ++calls;
            got = v;
        },
        Fields{{QStringLiteral("a"), QStringLiteral("b")}});
    saved->save();
    EXPECT_EQ(calls, 2);
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->value(QStringLiteral("a")), QStringLiteral("b"));
}

TEST(FormDialog, ASubmittedFormWaitsForTheSiteAndAFailureKeepsItOpen)
{
    QWidget parent;
    parent.resize(600, 500);
    parent.show();
    int calls = 0;
    std::optional<Fields> got;
    FormDialog* d = formDialog(&parent, QStringLiteral("x"), {text("a", true)}, [&](std::optional<Fields> v) {
        ++calls;
        got = v;
    });
    // The Settle callbacks are kept here, so the test decides when the site answers and with what.
    QList<FormDialog::Settle> pending;
    QList<Fields> posted;
    d->setSubmit([&](const Fields& answer, FormDialog::Settle settle) {
        posted << answer;
        pending << settle;
    });
    EXPECT_FALSE(d->save()) << "validation comes first";
    EXPECT_TRUE(posted.isEmpty());
    qobject_cast<QLineEdit*>(d->editorFor(QStringLiteral("a")))->setText(QStringLiteral(" b "));
    EXPECT_TRUE(d->save());
    EXPECT_TRUE(d->save()) << "a second Save while the post runs posts nothing";
    ASSERT_EQ(posted.size(), 1);
    EXPECT_EQ(posted[0].value(QStringLiteral("a")), QStringLiteral("b"));
    EXPECT_TRUE(d->submitting());

    // A text passed to Settle is the reason for a failure: the form can be saved again, and the
    // caller's callback has not run.
    pending.takeFirst()(QStringLiteral("Not today."));
    EXPECT_FALSE(d->submitting());
    EXPECT_TRUE(d->isVisible());
    EXPECT_EQ(d->failure(), QStringLiteral("Not today."));
    EXPECT_EQ(calls, 0);

    d->save();
    EXPECT_TRUE(d->failure().isEmpty()) << "a new try clears the old reason";
    // Settling with no reason means success, and only now does the caller get the answer.
    pending.takeFirst()(std::nullopt);
    EXPECT_EQ(calls, 1);
    ASSERT_TRUE(got);
    EXPECT_EQ(got->value(QStringLiteral("a")), QStringLiteral("b"));

    // Cancelled while its post runs: the late answer finds nothing to settle.
    QPointer<FormDialog> left = formDialog(
        &parent, QStringLiteral("x"), {text("a", true)},
        [&](std::optional<Fields> v) {
            ++calls;
            got = v;
        },
        Fields{{QStringLiteral("a"), QStringLiteral("c")}});
    left->setSubmit([&](const Fields&, FormDialog::Settle settle) { pending << settle; });
    left->save();
    // Cancelling does not wait for the post: the caller gets an empty answer at once, which is the
    // second call.
    left->reject();
    EXPECT_EQ(calls, 2);
    EXPECT_FALSE(got);
    // Deferred deletions wait for an event loop, which the test does not run, so they are sent by
    // hand. The QPointer then turns null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(left);
    pending.takeFirst()(std::nullopt);
    EXPECT_EQ(calls, 2);
}

TEST(FormDialog, OwnTextsAreTranslatedAndFollowTheLanguage)
{
    loadCatalogue(QStringLiteral(R"({"hi":{"Required":"ज़रूरी है","Save":"सहेजें","Cancel":"रद्द करें"}})"));
    AppLang::instance().set(QStringLiteral("hi"));
    FormDialog d(QStringLiteral("x"), {text("a", true)});
    EXPECT_FALSE(d.save());
    EXPECT_EQ(d.errorFor(QStringLiteral("a")), QStringLiteral("ज़रूरी है"));
    // The error already on show changes its language without another save.
    AppLang::instance().set(QStringLiteral("en"));
    EXPECT_EQ(d.errorFor(QStringLiteral("a")), QStringLiteral("Required"));
    // The catalogue is shared by the process, so the Hindi texts are taken out again for later
    // tests.
    loadCatalogue(QStringLiteral("{}"));
}
