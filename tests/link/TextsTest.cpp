// The link layer's phrase table: every phrase the application shows in all twelve languages of the table,
// and the catalogue for the languages outside it; lookups, labels and about texts.

#include "i18n/I18n.h"
#include "link/VexoApps.h"
#include "link/VexoTexts.h"

#include <QFile>
#include <QSet>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// What this application shows through rt: the help centre, the apps page and button, the profile labels,
// the other apps' about texts and the update flow.
QStringList shownPhrases()
{
    // The English text is the lookup key, so dashes, ellipses and the degree sign must match the
    // table character for character. These 50 phrases and the 15 about texts added below make the
    // 65 that the first test counts; a phrase added here changes that number too.
    QStringList out = {
        u"Help & support"_s,
        u"Ask a question about this app"_s,
        u"Ask"_s,
        u"Search help"_s,
        u"Steps"_s,
        u"How it works"_s,
        u"Tips"_s,
        u"Contact support"_s,
        u"Your name"_s,
        u"Phone or email"_s,
        u"Your message"_s,
        u"Send"_s,
        u"Cancel"_s,
        u"Thank you — we will reply on your phone or email. Ticket no."_s,
        u"No internet — showing the help saved on this device."_s,
        u"Open the full Help Center"_s,
        u"Please write your message and a phone number or email."_s,
        u"Could not send — please try again."_s,
        u"Too many requests — please try again later."_s,
        u"VEXO apps"_s,
        u"Connect my VEXO apps"_s,
        u"Shares these details with every VEXO app on this device, so you enter them once."_s,
        u"Nothing to share yet — fill in your details in this app first."_s,
        u"Connect"_s,
        u"Connected — your other VEXO apps now have these details."_s,
        u"No other VEXO app to connect yet."_s,
        u"Could not open it."_s,
        u"Name"_s,
        u"Date of birth"_s,
        u"Mobile"_s,
        u"Business"_s,
        u"Vehicle no."_s,
        u"Plot length (ft)"_s,
        u"Plot breadth (ft)"_s,
        u"Bearing (°)"_s,
        u"Facing"_s,
        u"Update available"_s,
        u"Released"_s,
        u"Update"_s,
        u"Downloading…"_s,
        u"Could not download — check your internet connection."_s,
        u"The update could not be verified."_s,
        u"Update downloaded — it installs when you close the app."_s,
        u"Restart now"_s,
        u"Updating to the new version…"_s,
        u"Updates"_s,
        u"Check again"_s,
        u"This app"_s,
        u"All your VEXO apps are up to date."_s,
        u"Up to date"_s,
    };
    // This app's own about text is left out, which leaves 15 of the 16 built-in ones.
    for (const VexoApp& app : builtInVexoApps())
        if (app.id != vexoOwnId)
            out << app.about;
    return out;
}

class TextsTest : public ::testing::Test
{
protected:
    // The language and the catalogue belong to the process and not to the fixture. Without this
    // reset, a test that ends in Hindi or with its own small catalogue would change what the next
    // one reads.
    void TearDown() override
    {
        AppLang::instance().set(u"en"_s);
        loadCatalogue(QString());
    }
    static void use(const QString& code) { AppLang::instance().set(code); }
};

} // namespace

TEST_F(TextsTest, EveryShownPhraseHasAllTwelveTranslations)
{
    const auto& table = vexoLinkTable();
    EXPECT_EQ(table.size(), 79);
    QHash<QString, QStringList> rows;
    for (const auto& [en, tr] : table) {
        // The table is a sequence of pairs and can hold the same phrase twice. The check comes
        // before the insert because QHash::insert would silently replace the earlier row.
        EXPECT_FALSE(rows.contains(en)) << "twice: " << en.toStdString();
        rows.insert(en, tr);
    }
    // Covers all 16 about texts, this app's own included, which shownPhrases() leaves out.
    for (const VexoApp& app : builtInVexoApps())
        EXPECT_TRUE(rows.contains(app.about)) << app.id.toStdString();
    const QStringList shown = shownPhrases();
    EXPECT_EQ(shown.size(), 65);
    for (const QString& phrase : shown) {
        // Must stop the test, because rows[phrase] on a non-const hash would add an empty row for
        // an unknown phrase.
        ASSERT_TRUE(rows.contains(phrase)) << phrase.toStdString();
        const QStringList& tr = rows[phrase];
        ASSERT_EQ(tr.size(), 12) << phrase.toStdString();
        // Column i of a row belongs to language i of vexoLinkLanguages(), so the two orders must
        // stay in step for the failure text to name the right language.
        for (qsizetype i = 0; i < tr.size(); ++i) {
            EXPECT_FALSE(tr[i].trimmed().isEmpty())
                << phrase.toStdString() << " in " << vexoLinkLanguages()[i].toStdString();
            // Product names and symbols stay; a whole phrase left in English is a gap.
            if (phrase.size() > 12) {
                // The limit of 12 characters exempts short labels such as "Update" or "Vehicle
                // no." (11), which may rightly read the same in another language. "Date of birth",
                // with 13, is already checked.
                EXPECT_NE(tr[i], phrase) << phrase.toStdString() << " in " << vexoLinkLanguages()[i].toStdString();
            }
        }
    }
}

TEST_F(TextsTest, LanguagesOutsideTheTableReadTheCatalogue)
{
    // Reads the document built into the program as a Qt resource, so the test covers the texts the
    // application itself carries.
    QFile doc(u":/assets/i18n.json"_s);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    loadCatalogue(QString::fromUtf8(doc.readAll()));
    for (const QString& code : {u"sa"_s, u"mai"_s, u"kok"_s, u"doi"_s}) {
        use(code);
        // Asks the catalogue directly instead of going through rt(), which falls back to the
        // English phrase and would hide a gap behind a text that is not empty.
        for (const QString& phrase : shownPhrases())
            EXPECT_FALSE(catalogueFor(code).value(phrase).isEmpty())
                << code.toStdString() << ": " << phrase.toStdString();
    }
}

// The update's own phrases outside the table read from the catalogue in every language.
TEST_F(TextsTest, UpdateSafetyPhrasesReadInEveryLanguage)
{
    QFile doc(u":/assets/i18n.json"_s);
    ASSERT_TRUE(doc.open(QIODevice::ReadOnly));
    loadCatalogue(QString::fromUtf8(doc.readAll()));
    // Four of these carry the {path} mark and two do not, which matters for the second check
    // below.
    const QStringList phrases = {
        u"The update could not be verified."_s,
        u"The update could not be started."_s,
        u"The update folder {path} could not be made, so nothing was installed."_s,
        u"The update folder {path} is a link to another place, so nothing was installed."_s,
        u"The update folder {path} belongs to another user, so nothing was installed."_s,
        u"Other users can change the update folder {path}, so nothing was installed."_s,
    };
    // The last four codes are the ones the test above reads from the catalogue alone.
    for (const QString& code : {u"hi"_s, u"mr"_s, u"bn"_s, u"te"_s, u"ta"_s, u"gu"_s, u"kn"_s, u"ml"_s, u"pa"_s,
                                u"or"_s, u"as"_s, u"ne"_s, u"sa"_s, u"mai"_s, u"kok"_s, u"doi"_s}) {
        use(code);
        for (const QString& phrase : phrases) {
            // rt() gives the phrase itself when it finds no translation, so a result that differs
            // from the English is the proof that one exists.
            const QString shown = rt(phrase);
            EXPECT_NE(shown, phrase) << code.toStdString() << ": " << phrase.toStdString();
            // The mark must come through translation unchanged, as it is the spot where the
            // folder's name belongs; a translated or dropped {path} would leave the folder out.
            // Comparing both sides also fails a translation that gains a mark its English phrase
            // lacks.
            EXPECT_EQ(shown.contains(u"{path}"_s), phrase.contains(u"{path}"_s)) << code.toStdString();
        }
    }
}

TEST_F(TextsTest, LookupFollowsTheLanguage)
{
    // A small catalogue of its own keeps the expected results independent of the full document. It
    // gives Sanskrit a phrase that the table has without a Sanskrit column, and Hindi a phrase for
    // which the table has no row.
    loadCatalogue(uR"({"sa":{"Help & support":"साहाय्यं समर्थनं च"},"hi":{"Only in the catalogue":"केवल सूची में"}})"_s);
    // The rows walk through the three possible outcomes: the table's column, the catalogue entry,
    // and the phrase itself when neither has it. An empty phrase stays empty.
    struct Case
    {
        const char* lang;
        QString phrase;
        QString expected;
    } cases[] = {
        {"hi", u"Help & support"_s, u"सहायता और समर्थन"_s},
        {"ne", u"Help & support"_s, u"सहायता र सहयोग"_s},
        {"ta", u"Connect"_s, u"இணை"_s},
        {"sa", u"Help & support"_s, u"साहाय्यं समर्थनं च"_s},  // no column: the catalogue
        {"doi", u"Help & support"_s, u"Help & support"_s}, // no column and no catalogue entry
        {"en", u"Help & support"_s, u"Help & support"_s},
        {"hi", u"Only in the catalogue"_s, u"केवल सूची में"_s}, // no row: the catalogue
        {"hi", u"Neither here nor there"_s, u"Neither here nor there"_s},
        {"hi", QString(), QString()},
    };
    for (const auto& c : cases) {
        use(QString::fromUtf8(c.lang));
        EXPECT_EQ(rt(c.phrase), c.expected) << c.lang << ": " << c.phrase.toStdString();
    }
}

TEST_F(TextsTest, FieldNamesAndAboutTexts)
{
    // A known profile key gives its label, passed through the current language. An unknown one
    // such as "_at" or "colour" comes back unchanged, in English and in Hindi alike.
    EXPECT_EQ(vexoFieldName(u"plot_b"_s), u"Plot breadth (ft)"_s);
    EXPECT_EQ(vexoFieldName(u"bearing"_s), u"Bearing (°)"_s);
    EXPECT_EQ(vexoFieldName(u"_at"_s), u"_at"_s);
    use(u"hi"_s);
    EXPECT_EQ(vexoFieldName(u"dob"_s), u"जन्म तिथि"_s);
    EXPECT_EQ(vexoFieldName(u"colour"_s), u"colour"_s);

    // Works on a copy with two translations of its own, an empty one for Hindi and a real one for
    // Tamil. The empty one must count as absent, or the Hindi text would be blank; the Tamil one
    // wins over the table's column. In English the about text is used as it stands.
    VexoApp app = builtInVexoApps()[1];
    app.aboutT.set(u"hi"_s, QString());
    app.aboutT.set(u"ta"_s, u"சொந்த உரை"_s);
    EXPECT_EQ(vexoAbout(app), u"आपके नाम और जन्म तिथि के अंक, शुभ अंक और सालाना भविष्यफल।"_s)
        << "an empty own translation gives the table's";
    use(u"ta"_s);
    EXPECT_EQ(vexoAbout(app), u"சொந்த உரை"_s);
    use(u"en"_s);
    EXPECT_EQ(vexoAbout(app), app.about);
}
