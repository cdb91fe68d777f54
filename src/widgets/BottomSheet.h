#pragma once

#include <QVariant>
#include <QWidget>

class DecoratedBox;
class PageHost;

// A modal sheet rising from the bottom of the window over a dim scrim; while one is open the rest of the
// window takes no input. It closes with finish(result), or without a result on Escape or a click on the scrim.
// A screen reader meets it as a dialog named by its title.
class BottomSheet final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(BottomSheet)
    Q_PROPERTY(QString a11yText READ title)
    Q_CLASSINFO("a11yRole", "dialog")

public:
    void finish(const QVariant& result);
    // The name a reader hears: the one set, else the content's own name, else the first text the content shows.
    void setTitle(const QString& title) { m_title = title; }
    QString title() const;
    QWidget* content() const { return m_content; }
    QWidget* panel() const;

Q_SIGNALS:
    void closed(const QVariant& result);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    friend class PageHost;
    BottomSheet(QWidget* content, PageHost* host);
    void placePanel();

    PageHost* m_host;
    QWidget* m_content;
    DecoratedBox* m_panel;
    QWidget* m_scroll;
    bool m_closing = false;
    QString m_title;
};
