#pragma once

#include <QWidget>

class Preferences;
class QLabel;
class QPushButton;
class TextLabel;

// The strips under the app bar that speak for the preferences store, so every store is covered without code of
// its own: while changes cannot be saved, "Your changes cannot be saved:" and the reason; and, in the run whose
// start found the saved data unreadable, where the old copy is kept, until the user dismisses it.
class SaveNotice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SaveNotice)

public:
    enum class Kind { CannotSave, MovedAside };

    SaveNotice(Preferences& prefs, Kind kind, QWidget* parent = nullptr);

    // The text shown, or empty while the strip is hidden.
    QString text() const;
    // Hides a moved-aside strip for the rest of the run.
    void dismiss();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void refresh();

    Preferences& m_prefs;
    Kind m_kind;
    bool m_dismissed = false;
    QLabel* m_icon;
    TextLabel* m_text;
    QPushButton* m_ok = nullptr;
};
