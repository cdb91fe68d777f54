#pragma once

#include <QHash>
#include <QLayout>
#include <QList>
#include <QRect>
#include <QScrollArea>
#include <functional>

// The body list of a page: always scrollable, each child at the top centre and at most 900 wide, with 16 of
// space on the left, top and right, 96 at the bottom (room for a floating button) and a gap between children.
//
// A child can be filled later (defer()): a long page then opens with what shows, and the rest follows from the
// next turn of the event loop on, a few at a time, so the first frame does not wait for parts nobody sees yet
// and no turn holds the window for long.
class PageList final : public QScrollArea
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(PageList)

public:
    static constexpr int maxChildWidth = 900;

    explicit PageList(const QList<QWidget*>& children = {}, int spacing = 12, QWidget* parent = nullptr);
    void addWidget(QWidget* child);
    // Replaces every child (the old ones are deleted).
    void setChildren(const QList<QWidget*>& children);
    QList<QWidget*> items() const;

    // Leaves `child` (one of the list's children, empty until then) to be filled by `fill`: at once when it is
    // scrolled near the visible part, else in page order from the turn of the event loop after the list was
    // first drawn on, or when fillNow() asks for it. Until then it stands `estimate` high. A second call
    // replaces the first.
    void defer(QWidget* child, std::function<void()> fill, int estimate = 240);
    // Adds `child` at the end, deferred as by defer(), and kept hidden until it is filled: the style polishes it
    // and the layouts measure it only then, so a page of hundreds of parts adds them at the cost of their number.
    void addDeferred(QWidget* child, std::function<void()> fill, int estimate = 240);
    bool isDeferred(const QWidget* child) const { return m_deferred.contains(child); }
    // Fills a deferred child now; false when it was not deferred.
    bool fillNow(QWidget* child);
    void fillAllNow();
    // Fills every deferred child a few at a time from the next turn on, whether or not the list is shown.
    void fillInSteps();

    struct Deferred
    {
        std::function<void()> fill;
        int estimate = 0;
        bool held = false; // hidden until filled
        mutable QRect place; // where it stood when the column was last laid out or looked through
    };

protected:
    bool event(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool viewportEvent(QEvent* event) override;

private:
    enum class Filled
    {
        No,    // it was not deferred
        Held,  // it was kept hidden, and is shown now: the column must place it
        Shown, // it was shown already
    };
    // Fills a deferred child without laying the column out; the caller holds the column and lays it out once.
    Filled fill(QWidget* child);
    void placeDeferred();
    void layOut();
    void fillNear();
    void fillRestSoon();
    void fillSome();

    QLayout* m_column;
    QHash<const QWidget*, Deferred> m_deferred;
    qsizetype m_fillCursor = 0; // where the next turn of filling goes on from, in the column's order
    bool m_restQueued = false;
    bool m_barsStale = false; // restyled while hidden: the scroll bars are set again when it is shown
};
