#pragma once

#include "engine/ayurveda/Ayurveda.h"
#include "widgets/Common.h"
#include "widgets/HudPanel.h"
#include "widgets/Page.h"
#include "widgets/PaintedItems.h"
#include "widgets/ScrollPage.h"
#include "widgets/Theme.h"

#include <QAbstractButton>
#include <QCoro/QCoroTask>
#include <QDate>
#include <QLayout>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class TextLabel;
struct AppContext;

// Building blocks shared by the Ayurveda sub-tabs and the pages they open.
namespace ayurui {

inline constexpr QRgb Teal = 0xFF34D399;
inline constexpr QRgb Amber = 0xFFFFB23F;
inline constexpr QRgb Red = 0xFFFF4D6D;
inline constexpr QRgb Green = 0xFF2BF0A0;

// The document the Ayurveda tab shows. The sub-tabs and the pages they open watch it, so a language switch
// redraws them over the new document while they keep what the user did.
class AyurSource final : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AyurSource)

public:
    using QObject::QObject;
    const Ayurveda::Ptr& doc() const { return m_doc; }
    void setDoc(Ayurveda::Ptr doc);

Q_SIGNALS:
    void changed();

private:
    Ayurveda::Ptr m_doc;
};

// A place in a layout whose content is replaced as a whole; the old content is deleted later.
class Slot final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Slot)

public:
    explicit Slot(QWidget* parent = nullptr);
    // Null empties the slot (and hides it).
    void set(QWidget* content);
    QWidget* content() const { return m_content; }

private:
    QPointer<QWidget> m_content;
};

// Texts in a theme style; a valid colour replaces the style's, a weight above 0 its weight.
TextLabel* styled(const QString& s, HudTextStyle style, const QColor& color = QColor(), int weight = 0,
                  QWidget* parent = nullptr);
TextLabel* bodyText(const QString& s, QWidget* parent = nullptr);
TextLabel* smallText(const QString& s, const QColor& color = QColor(), QWidget* parent = nullptr);
TextLabel* boldText(const QString& s, const QColor& color = QColor(), QWidget* parent = nullptr);

// An amber note panel (radius 10) holding the text in the small body style.
QWidget* noteBox(const QString& s, QWidget* parent = nullptr);
// The document's disclaimer, "⚠️ " first, on an amber panel.
QWidget* disclaimerBox(const Ayurveda& ay, QWidget* parent = nullptr);
// A bold title and one "• " line per element of a non-empty list; null for anything else.
QWidget* bulletList(const QString& title, const Json* value, QWidget* parent = nullptr);
// Widgets stacked with a spacing, margin-free.
QWidget* stack(const QList<QWidget*>& items, int spacing = 6, QWidget* parent = nullptr);

// A chip whose label wraps rather than being cut: checkable for choices and filters, plain for actions. The chip
// paints its label itself (a page holds a hundred of them); a reader hears it through the chip's name.
class WrapChip final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(WrapChip)

public:
    WrapChip(const QString& label, bool checkable, QWidget* parent = nullptr);
    void setLabel(const QString& label);
    TextItem* labelWidget() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void checkStateSet() override;
    void nextCheckState() override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void recolour();

    PaintedItems m_items{this};
    TextItem* m_label;
    bool m_hover = false;
};

// A row with a check box or a radio mark in front of a wrapping text. Checking is the caller's: a click
// emits clicked() and the caller sets the state it decides (a radio row that is tapped again may clear).
class MarkRow final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MarkRow)

public:
    enum class Mark { Check, Radio };
    MarkRow(Mark mark, const QString& label, const QColor& color = QColor(), QWidget* parent = nullptr);
    void setLabel(const QString& label);
    TextItem* labelWidget() const { return m_label; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void nextCheckState() override {}

private:
    Mark m_mark;
    // Painted by the row, as a chip paints its label (a routine shows dozens of rows); a reader hears it through
    // the row's name.
    PaintedItems m_items{this};
    TextItem* m_label;
};

// An on/off switch; like MarkRow it only shows the state its owner sets.
class ToggleSwitch final : public QAbstractButton
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ToggleSwitch)

public:
    explicit ToggleSwitch(QWidget* parent = nullptr);
    QSize sizeHint() const override { return QSize(46, 26); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}
};

// A card row that opens something: an optional leading icon, a bold title, a subtitle and a chevron, all painted
// by the card.
class RowCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RowCard)
    // A reader hears the card as a button named by its title, the subtitle as its description.
    Q_PROPERTY(QString a11yText READ a11yText)

public:
    RowCard(const QString& title, const QString& subtitle, const QString& icon = {}, QWidget* parent = nullptr);
    TextItem* titleText() const { return m_title; }
    TextItem* subtitleText() const { return m_subtitle; }
    QString a11yText() const;

Q_SIGNALS:
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    PaintedItems m_items{this};
    TextItem* m_title;
    TextItem* m_subtitle;
};

// A card with a title and a subtitle that opens in place to show its body.
class ExpandCard final : public HudPanel
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ExpandCard)

public:
    ExpandCard(const QString& title, const QString& subtitle, QWidget* body, QWidget* parent = nullptr);
    bool isExpanded() const;
    void setExpanded(bool expanded);
    QWidget* head() const { return m_head; }

private:
    QWidget* m_head;
    QLabel* m_arrow;
    QWidget* m_body;
};

// A page pushed over the Ayurveda tab: it follows the tab's document, so a language switch draws it again in
// the new language while it stays open.
class AyurPage : public Page
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AyurPage)

public:
    AyurPage(AppContext& ctx, AyurSource* source, QWidget* parent = nullptr);
    const Ayurveda& doc() const { return *m_doc; }

protected:
    // Sets the title and the body again from the document.
    virtual void rebuild() = 0;
    // The document holds what the page shows (a new document may lack the page's entry).
    virtual bool shows(const Ayurveda&) const { return true; }
    // The tab's document source, null once the tab is gone.
    AyurSource* source() const { return m_source; }

    AppContext& m_ctx;

private:
    QPointer<AyurSource> m_source;
    Ayurveda::Ptr m_doc;
};

// A sub-tab of the Ayurveda tab over the shown document, drawn again when the document or the language
// changes; what it holds of its own stays.
class AyurTab : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(AyurTab)

public:
    AyurTab(AppContext& ctx, AyurSource& source, QWidget* parent = nullptr);
    const Ayurveda& doc() const { return *m_source.doc(); }
    const Ayurveda::Ptr& docPtr() const { return m_source.doc(); }
    ScrollPage* page() const { return m_page; }

protected:
    virtual void rebuild() = 0;

    AppContext& m_ctx;
    AyurSource& m_source;
    ScrollPage* m_page;
};

// The current local date (the season's month, the day clock) and the Indian Standard Time day (the logs).
QDate localToday(const AppContext& ctx);
QDate istToday(const AppContext& ctx);
int localHour(const AppContext& ctx);

// A transient message at the bottom of the window.
void toast(AppContext& ctx, const QString& message);
// Says "Could not save" for a save that failed (once while the same message is still showing).
void sayIfNotSaved(AppContext& ctx, bool saved);
// Watches a store change: a failed save is said; `saved`, when given, runs after a successful one while
// `context` lives.
void watchSave(AppContext& ctx, QObject* context, QCoro::Task<bool> task, std::function<void()> saved = {});

} // namespace ayurui
