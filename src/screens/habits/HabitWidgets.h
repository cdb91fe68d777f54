#pragma once

#include <QColor>
#include <QCoro/QCoroTask>
#include <QIcon>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <utility>
#include <vector>

class BottomSheet;
class HabitData;
class PageList;
class QButtonGroup;
class QLabel;
class QPushButton;
class TextLabel;
struct AppContext;
struct HudTextStyle;

namespace habitui {

inline constexpr int pageWidth = 820;

// The body of every habits tab: a scrolling list, centred, at most 820 wide, padded 16 at the sides, 14 at
// the top and 32 at the bottom.
PageList* makePage(QWidget* parent = nullptr);
// Replaces the page's children; each is held to the page width.
void setPageChildren(PageList* page, const QList<QWidget*>& children, int maxWidth = pageWidth);

// One row per item: a small green icon (a chevron when none is given), then the translated item, wrapping.
QWidget* stepLines(const QStringList& items, const QString& icon = {}, QWidget* parent = nullptr);

// The leading icon of a habit or template: a blocked circle in amber to break, an add-task icon in green
// to build.
QLabel* kindIcon(bool isBreak, QWidget* parent = nullptr);

// A label in a text style, bold when asked; user texts stay plain text.
TextLabel* label(const QString& text, const HudTextStyle& style, QWidget* parent = nullptr);
TextLabel* boldLabel(const QString& text, QWidget* parent = nullptr);
TextLabel* smallLabel(const QString& text, QWidget* parent = nullptr);
// Their styles, for the texts a card paints itself.
HudTextStyle boldStyle();
QColor smallColor();
// The document's disclaimer at the foot of a tab, in small italics.
TextLabel* disclaimer(const QString& text, QWidget* parent = nullptr);

// A medium tap and "Well done! Celebrate this small win." for two seconds.
void celebrate(AppContext& ctx);

// Waits for a store's save: shows `savedText` (translated) when it landed and "Could not save" when it did not,
// so no screen says a change was kept that was not. Empty `savedText`: only a failure is told.
void tellSaved(AppContext& ctx, QCoro::Task<bool> save, const char* savedText = nullptr);

// The sheet that comes after a slip: "A slip is not failure", the document's slip steps and "Back".
BottomSheet* showSlipHelp(AppContext& ctx, const HabitData& data);

// Exactly one of a few parts is chosen: joined segments in an exclusive group.
class Segmented final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(Segmented)

public:
    struct Part
    {
        QString value;
        QString label;
        QString icon;    // none: text only
        QString tooltip; // none: no tooltip
    };
    explicit Segmented(const std::vector<Part>& parts, const QString& value, QWidget* parent = nullptr);

    QString value() const { return m_value; }
    void setValue(const QString& value);
    QPushButton* button(const QString& value) const;

Q_SIGNALS:
    // Only for a choice made by the user.
    void chosen(const QString& value);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    // Icons are shown only while every label fits whole beside its icon.
    void fitIcons();

    std::vector<std::pair<QString, QPushButton*>> m_buttons;
    std::vector<QIcon> m_icons; // one per button, null where the part has none
    QButtonGroup* m_group;
    QString m_value;
};

// A wrapping row of choice chips, one per value, labelled with the translated value; exactly one is chosen.
class ChipChoice final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ChipChoice)

public:
    ChipChoice(const QStringList& values, const QString& value, QWidget* parent = nullptr);
    QString value() const { return m_value; }
    QPushButton* chip(const QString& value) const;

Q_SIGNALS:
    void chosen(const QString& value);

private:
    QList<std::pair<QString, QPushButton*>> m_chips;
    QString m_value;
};

} // namespace habitui
