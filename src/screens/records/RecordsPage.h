#pragma once

#include "api/Fields.h"

#include <QString>
#include <functional>

struct AppContext;
class QObject;
class QWidget;

// What the sections of the records page are given besides the summary: the page's one road for changes
// and the places their dialogs and messages go. The page outlives every section built on it.
class RecordsPage
{
public:
    virtual ~RecordsPage() = default;

    virtual AppContext& context() = 0;
    // Posts one form action of the records service ("subject" goes first), re-reads the summary and shows
    // the answer, translated, as a transient message. Never fails outward.
    virtual void act(const QString& path, const Fields& fields) = 0;
    // Shows a text, already translated, as a transient message.
    virtual void toast(const QString& text) = 0;
    // The same for a text that says an action failed, drawn as an error.
    virtual void toastError(const QString& text) { toast(text); }
    // The parent of the sections' dialogs and the context of their callbacks: a section may be rebuilt while
    // its dialog is open.
    virtual QWidget* anchor() = 0;
    // Where opened documents are written.
    virtual QString documentFolder() const = 0;
    // A part of a section that nobody sees in the page's first frame (the rows of a long list below the first
    // screen): run after that frame is drawn, a few milliseconds a turn, in the order given (from the next turn
    // on where the page is drawn already). Dropped when `context` is gone first.
    virtual void afterFirstFrame(QObject* context, std::function<void()> part)
    {
        (void)context;
        part();
    }
};
