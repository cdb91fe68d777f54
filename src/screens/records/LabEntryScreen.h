#pragma once

#include "api/Api.h"
#include "engine/records/LabReports.h"
#include "widgets/Page.h"

#include <QHash>
#include <QList>
#include <QString>
#include <memory>
#include <optional>

struct AppContext;
class QLineEdit;
class QPushButton;
class QToolButton;
class TextLabel;

// "Add a lab report": the report's date, the laboratory and one value per parameter, typed or read by the
// records service from a report file or pasted text and then checked here. A value that is no number is
// marked under its field and left out of the save. The page closes answering true once the report is saved;
// a save that fails keeps it open with everything typed, and says why.
class LabEntryScreen final : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(LabEntryScreen)

public:
    LabEntryScreen(AppContext& ctx, const QList<records::LabParam>& params, QWidget* parent = nullptr);
    ~LabEntryScreen() override;

    QLineEdit* fieldFor(const QString& key) const { return m_fields.value(key); }
    // The note under a field whose text is no number; hidden otherwise.
    TextLabel* noteFor(const QString& key) const { return m_notes.value(key); }
    QLineEdit* labName() const { return m_labName; }
    const QString& reportDate() const { return m_date; }
    void setReportDate(const QString& date);
    bool isBusyNow() const { return m_busyNow; }

    QPushButton* readFileButton() const { return m_readFile; }
    QPushButton* pasteButton() const { return m_paste; }
    QPushButton* dateButton() const { return m_dateButton; }
    QPushButton* saveButton() const { return m_save; }
    // The save in the app bar, which stands in for the floating button in a short window.
    QToolButton* barSaveButton() const { return m_barSave; }

    // Has the service read values from the file or the pasted text and fills the fields it found.
    void readValues(std::optional<UploadFile> file, const QString& pasted);
    void save();

Q_SIGNALS:
    // After a read or a save has been answered and shown.
    void answered();
    // Each message the page shows, translated, as it is handed to the window (which may show it later).
    void said(const QString& text);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void pickFile();
    void askForText();
    void pickReportDate();
    void setBusyNow(bool busy);
    void markField(const QString& key);
    void snack(const QString& message, bool failed = false);
    void retranslate();

    struct Texts;

    AppContext& m_ctx;
    std::unique_ptr<Texts> m_texts;
    QList<records::LabParam> m_params;
    QString m_date;
    bool m_busyNow = false;
    QHash<QString, QLineEdit*> m_fields;
    QHash<QString, TextLabel*> m_notes;
    QLineEdit* m_labName;
    QPushButton* m_readFile;
    QPushButton* m_paste;
    QPushButton* m_dateButton;
    QPushButton* m_save;
    QToolButton* m_barSave;
};
