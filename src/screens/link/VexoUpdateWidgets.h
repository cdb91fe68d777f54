#pragma once

#include "link/VexoUpdate.h"
#include "widgets/HudDialog.h"

#include <QCoro/QCoroTask>
#include <QList>
#include <functional>
#include <optional>

struct AppContext;
class QProgressBar;
class QPushButton;
class TextLabel;

// The modal dialog of a download the user started: the app's emoji and name, "Downloading…" with the share
// done once it is known, a bar that moves until then, and "Cancel", which stops the download. Neither Escape nor
// a click beside it closes it.
class VexoUpdateDialog final : public HudDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(VexoUpdateDialog)

public:
    explicit VexoUpdateDialog(const VexoApp& app, QWidget* parent = nullptr);
    void setFraction(double fraction);
    QString statusText() const;
    bool isIndeterminate() const;
    QPushButton* cancelButton() const { return m_cancel; }

Q_SIGNALS:
    void cancelled();

public Q_SLOTS:
    void reject() override {}

private:
    TextLabel* m_status;
    QProgressBar* m_bar;
    QPushButton* m_cancel;
};

// Downloads the offer with the dialog shown, then installs it and ends the application. A download that fails,
// is refused by the check or cannot use the update folder says so and answers false; one cancelled answers false
// without a word. An offer of another app does nothing.
QCoro::Task<bool> runVexoUpdate(AppContext& ctx, QWidget* context, VexoUpdate offer);

// The updates card of the companion-apps page: this app's row and one per other offer, the check's circle or
// its "Check again" button, and the all-up-to-date line when there is nothing to offer. An offer that failed the
// check (`refused`) shows "The update could not be verified." in place of its "Update" button.
QWidget* vexoUpdatesCard(const std::optional<VexoApp>& own, const std::optional<VexoUpdate>& offer,
                         const QList<VexoUpdate>& others, bool checking, std::function<void()> checkAgain,
                         std::function<void(const VexoUpdate&)> update,
                         std::function<bool(const VexoUpdate&)> refused = {});
