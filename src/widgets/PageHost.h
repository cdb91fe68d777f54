#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>
#include <QWidget>
#include <deque>
#include <functional>

class QStackedWidget;
class QTimer;
class BottomSheet;
class DecoratedBox;
class LastingNotice;
class Page;

// The window's content: the home shell with a stack of pages over it, the transient messages at the bottom
// and the modal bottom sheets. Escape and Alt+Left go back: the top sheet first, then the top page.
class PageHost final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageHost)

public:
    explicit PageHost(QWidget* home = nullptr, QWidget* parent = nullptr);
    ~PageHost() override;

    void setHome(QWidget* home);
    QWidget* home() const { return m_home; }
    // The parent to build a home under: a tree moved under its parent afterwards is restyled widget by widget.
    QWidget* homeParent() const;

    // Shows the page over everything pushed before; the host owns it until it closes.
    void push(Page* page);
    Page* top() const;
    int depth() const { return static_cast<int>(m_pages.size()); }
    // Closes the top sheet, else the top page, without a result. False when there was nothing to close.
    bool back();

    // Queues a transient message; messages are shown one at a time, in order, each for its duration. The
    // action button (when a label is given) runs the action and dismisses the message.
    void showMessage(const QString& text, int durationMs = 4000, const QString& actionLabel = {},
                     std::function<void()> action = {});
    // Queues a transient message that says something failed, drawn in the alarm colour.
    void showError(const QString& text, int durationMs = 4000);
    // A message that stays, with a close button, until its action is taken or it is closed: a strip below the
    // pages (it covers none of their controls) whose texts are asked for again when the language changes. It
    // takes the place of one shown before; transient messages go on meanwhile.
    void showLastingMessage(std::function<QString()> text, std::function<QString()> actionLabel,
                            std::function<void()> action);
    // The transient message shown, or empty.
    QString currentMessage() const;
    // Whether the transient message shown says that something failed.
    bool currentMessageIsError() const { return m_snack && m_snackError; }
    // The lasting message shown, or empty.
    QString lastingMessage() const;
    LastingNotice* lastingNotice() const { return m_lasting; }
    int queuedMessages() const { return static_cast<int>(m_queue.size()); }

    // Opens a modal sheet holding content; the sheet deletes itself when closed.
    BottomSheet* showSheet(QWidget* content);
    BottomSheet* topSheet() const;

    // The host a widget is shown in, or null.
    static PageHost* of(const QWidget* widget);

Q_SIGNALS:
    void messageShown(const QString& text);
    void pagesChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class Page;
    friend class BottomSheet;
    struct Message
    {
        QString text;
        int durationMs;
        QString actionLabel;
        std::function<void()> action;
        bool error = false;
    };
    void closePage(Page* page, const QVariant& result);
    // Takes a closing sheet off, has it tell its answer, then gives the focus back unless the answer opened a
    // page or a sheet, which has taken it.
    void sheetClosed(BottomSheet* sheet, const std::function<void()>& tellAnswer);
    // The top sheet, else the top page, else the home.
    QWidget* shownNow() const;
    void showNextMessage();
    void dismissMessage();
    void placeOverlays();
    void syncModality();
    // Gives the focus back to the control that opened a sheet or page, or to the first control of what is
    // shown now when that one is gone.
    void returnFocus(QObject* closed);

    QStackedWidget* m_stack;
    LastingNotice* m_lasting;
    QPointer<QWidget> m_home;
    QList<Page*> m_pages;
    QList<BottomSheet*> m_sheets;
    QHash<const QObject*, QPointer<QWidget>> m_openers;
    std::deque<Message> m_queue;
    DecoratedBox* m_snack = nullptr;
    QString m_snackText;
    bool m_snackError = false;
    QTimer* m_snackTimer;
};
