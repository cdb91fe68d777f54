/*
 * Checks the document picker's name filter and drives a real file dialog with no user present. The
 * fixture fills a temporary directory with small files, and answerWith hooks the picker's
 * dialogOpened signal. A test must call answerWith before it waits on pickDocument, because the
 * wait ends only once the dialog is accepted or rejected. The hook also records what the dialog
 * showed, for checks after the answer. The fake picker is tested by itself, without a dialog.
 */
#include "platform/gui/DesktopDocumentPicker.h"
#include "support/FakeDocumentPicker.h"

#include <QComboBox>
#include <QCoro/QCoroTask>
#include <QFile>
#include <QFileDialog>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// A wildcard pattern is anchored to the whole name, so "a.pdf.exe" fails "*.pdf". Matching is
// case-sensitive, so "Scan.PDF" passes only through the separate "*.PDF" pattern.
bool matchesFilter(const QString& name)
{
    for (const QString& pattern : DesktopDocumentPicker::qtPatterns())
        if (QRegularExpression::fromWildcard(pattern, Qt::CaseSensitive).match(name).hasMatch())
            return true;
    return false;
}

class DocumentPickerTest : public ::testing::Test
{
protected:
    DocumentPickerTest()
    {
        for (const char* name : {"a.pdf", "b.pdf", "Scan.PDF", "photo.jpeg", "notes.txt"}) {
            QFile f(dir.filePath(QString::fromLatin1(name)));
            EXPECT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("x");
        }
    }

    // Answers the next dialog by typing names (quoted, in order) and accepting, or cancels it.
    void answerWith(const QString& typed)
    {
        // The connection fires once, so each further pick needs its own answerWith call.
        QObject::connect(
            &picker, &DesktopDocumentPicker::dialogOpened, &picker,
            [this, typed](QFileDialog* dialog) {
                seen = dialog;
                // Qt's widget dialog gives its filter combo this object name; a native dialog
                // would have no such child to find.
                filterShown = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText().trimmed();
                // The answer waits for the event loop, so the code emitting the signal finishes
                // before the dialog closes.
                QTimer::singleShot(0, dialog, [this, dialog, typed] {
                    dialog->setDirectory(dir.path());
                    if (typed.isEmpty()) {
                        dialog->reject();
                    } else {
                        dialog->selectFile(typed);
                        // QFileDialog declares accept() protected; calling through QDialog
                        // compiles and still reaches the override, as it is virtual.
                        static_cast<QDialog*>(dialog)->accept();
                    }
                });
            },
            Qt::SingleShotConnection);
    }

    QTemporaryDir dir;
    DesktopDocumentPicker picker{false};
    QFileDialog* seen = nullptr;
    QString filterShown;
};

} // namespace

TEST(DocumentFilter, NameAndPatternAsTheSiteExpects)
{
    EXPECT_EQ(DocumentPicker::filterName(), QStringLiteral("Files (*.pdf,*.jpg,*.jpeg,*.png,*.webp)"));
    EXPECT_EQ(DocumentPicker::filterPattern(), QStringLiteral("*.pdf;*.jpg;*.jpeg;*.png;*.webp"));
    // Qt wants blanks between patterns; Linux file names are case-sensitive.
    EXPECT_EQ(DesktopDocumentPicker::qtFilter(),
              QStringLiteral("Files (*.pdf,*.jpg,*.jpeg,*.png,*.webp) (*.pdf *.PDF *.jpg *.JPG *.jpeg *.JPEG *.png "
                             "*.PNG *.webp *.WEBP)"));
    for (const char* ok : {"a.pdf", "Scan.PDF", "photo.jpeg", "IMG_1.JPG", "x.webp"})
        EXPECT_TRUE(matchesFilter(QString::fromLatin1(ok))) << ok;
    for (const char* bad : {"notes.txt", "a.pdf.exe", "pdf", "archive.zip"})
        EXPECT_FALSE(matchesFilter(QString::fromLatin1(bad))) << bad;
}

TEST_F(DocumentPickerTest, ThreeChosenAnswersTheFirstWithItsPath)
{
    answerWith(QStringLiteral("\"Scan.PDF\" \"a.pdf\" \"b.pdf\""));
    const std::optional<UploadFile> file = QCoro::waitFor(picker.pickDocument(QStringLiteral("Select File")));
    ASSERT_TRUE(file.has_value());
    // First means first as typed: "a.pdf" would lead if the names were sorted alphabetically.
    EXPECT_EQ(file->name, QStringLiteral("Scan.PDF"));
    ASSERT_TRUE(file->path.has_value());
    EXPECT_EQ(*file->path, dir.filePath(QStringLiteral("Scan.PDF")));
    EXPECT_FALSE(file->bytes.has_value());
    ASSERT_NE(seen, nullptr);
    EXPECT_EQ(seen->fileMode(), QFileDialog::ExistingFiles);
    EXPECT_EQ(seen->windowTitle(), QStringLiteral("Select File"));
    EXPECT_EQ(filterShown, DocumentPicker::filterName());
}

TEST_F(DocumentPickerTest, CancellingAnswersNone)
{
    // An empty text takes the reject branch.
    answerWith({});
    EXPECT_FALSE(QCoro::waitFor(picker.pickDocument(QStringLiteral("Select File"))).has_value());
}

TEST(FakeDocumentPicker, AnswersInOrder)
{
    FakeDocumentPicker fake;
    fake.queue(UploadFile{QStringLiteral("r.pdf"), std::nullopt, QByteArray("%PDF")});
    EXPECT_EQ(QCoro::waitFor(fake.pickDocument({}))->name, QStringLiteral("r.pdf"));
    // The single queued file is used up, so this call answers none, yet it still counts towards
    // asked().
    EXPECT_FALSE(QCoro::waitFor(fake.pickDocument({})).has_value());
    EXPECT_EQ(fake.asked(), 2);
}
