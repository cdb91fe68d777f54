#include "platform/gui/DesktopDocumentPicker.h"

#include <QApplication>
#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QFileInfo>
#include <QPointer>
#include <QUrl>

namespace {

// Completes once for a dialog: with its choice when it finishes, with nothing when it is destroyed first
// (its parent window closed), so the waiting task always ends.
class DialogOutcome final : public QObject
{
    Q_OBJECT

public:
    explicit DialogOutcome(QFileDialog* dialog)
    {
        connect(dialog, &QFileDialog::finished, this, [this, dialog](int result) {
            settle(result == QDialog::Accepted ? dialog->selectedUrls() : QList<QUrl>());
        });
        connect(dialog, &QObject::destroyed, this, [this] { settle({}); });
    }

Q_SIGNALS:
    void settled(const QList<QUrl>& urls);

private:
    void settle(const QList<QUrl>& urls)
    {
        if (m_done)
            return;
        m_done = true;
        Q_EMIT settled(urls);
    }
    bool m_done = false;
};

} // namespace

DesktopDocumentPicker::DesktopDocumentPicker(bool nativeDialog, QObject* parent)
    : QObject(parent)
    , m_native(nativeDialog)
{}

QStringList DesktopDocumentPicker::qtPatterns()
{
    QStringList out;
    for (const QString& ext : extensions())
        out << QStringLiteral("*.") + ext << QStringLiteral("*.") + ext.toUpper();
    return out;
}

QString DesktopDocumentPicker::qtFilter()
{
    // Qt reads the patterns from the last parentheses; the name keeps its own comma-separated form.
    return filterName() + QStringLiteral(" (") + qtPatterns().join(QLatin1Char(' ')) + QLatin1Char(')');
}

QCoro::Task<std::optional<UploadFile>> DesktopDocumentPicker::pickDocument(QString title)
{
    QPointer<QFileDialog> dialog = new QFileDialog(QApplication::activeWindow(), title);
    dialog->setAttribute(Qt::WA_DeleteOnClose, false);
    dialog->setFileMode(QFileDialog::ExistingFiles);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setNameFilter(qtFilter());
    QFileDialog::Options options = QFileDialog::HideNameFilterDetails;
    if (!m_native)
        options |= QFileDialog::DontUseNativeDialog;
    dialog->setOptions(options);
    dialog->setWindowModality(Qt::WindowModal);

    DialogOutcome outcome(dialog);
    dialog->open();
    Q_EMIT dialogOpened(dialog);
    const QList<QUrl> urls = co_await qCoro(&outcome, &DialogOutcome::settled);
    if (dialog)
        dialog->deleteLater();

    if (urls.isEmpty())
        co_return std::nullopt;
    const QUrl& first = urls.first();
    UploadFile file;
    file.name = first.fileName();
    if (first.isLocalFile()) {
        file.path = first.toLocalFile();
        co_return file;
    }
    // Only a local file can be read here; anything else counts as no choice.
    co_return std::nullopt;
}

#include "DesktopDocumentPicker.moc"
