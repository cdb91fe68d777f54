#pragma once

#include "widgets/StepQueue.h"

#include <QFont>
#include <QList>
#include <QPointer>
#include <QSize>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>

class IntakeLine;
class QCheckBox;
class QToolButton;
class QVBoxLayout;

// The places a line's controls take in its row, as a made line's layout gives them: a line whose controls are not
// made yet keeps those places, so making them moves nothing.
struct IntakeShapes
{
    struct Shape
    {
        QSize hint, least, most;
        Qt::Orientations expanding;
        bool known = false;
    };
    Shape check[2]; // unticked, ticked
    Shape step;
    // A made line whose controls the lines not made yet paint theirs as (in their own state, neither hovered
    // nor focused), so that a line looks the same before and after its controls are made.
    QPointer<const IntakeLine> model;
    // The fonts of the lines' texts, one object per style (a cache the lines fill as they resolve their fonts).
    mutable QList<QFont> fonts;
};

// One food of the day on the intake page: its tick, its name over its meal (the name struck through and muted
// while unticked), then its portion between the 10 g steps. The tick and the steps are controls, made by make()
// (until then the line keeps their places and paints them as the model line's controls are painted, in its own
// state); the texts are painted by the line, in the places and sizes the labels of a row had, and a screen
// reader reads the line as a group named by them. The pointer coming over a line not made yet asks for it to be
// made (wanted), so that its controls answer the pointer as made ones do.
class IntakeLine final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntakeLine)
    Q_CLASSINFO("a11yRole", "group")
    Q_PROPERTY(QString a11yText READ a11yText)

public:
    // The name and the meal as shown (translated); an empty meal takes no line.
    // `shapes`: where the controls stand until they are made.
    IntakeLine(const QString& name, const QString& section, std::shared_ptr<const IntakeShapes> shapes,
               QWidget* parent = nullptr);
    ~IntakeLine() override;

    // Makes the controls in their places, once; true when they were made now.
    bool make();
    bool isMade() const { return m_check != nullptr; }
    // The controls, null until made.
    QCheckBox* check() const;
    QToolButton* minus() const;
    QToolButton* plus() const;
    // The places the made controls take, for the lines not made yet.
    void shapesInto(IntakeShapes& shapes) const;

    // Ticked or not, the portion in grams, and whether it can step down; the controls show it once made.
    void setState(bool on, double grams, bool canStepDown);
    bool isOn() const { return m_on; }
    QString name() const;
    QString gramsText() const;
    // The painted texts in reading order.
    QString a11yText() const;
    // Called when the pointer comes over the line while its controls are not made.
    void setWanted(std::function<void()> wanted) { m_wanted = std::move(wanted); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    void enterEvent(QEnterEvent* event) override;

private:
    class Names;
    class Grams;
    class Slot;
    class Check;
    class Step;

    // The controls not made yet, painted as the model's.
    void paintControls(QPainter& p) const;

    std::shared_ptr<const IntakeShapes> m_shapes;
    Slot* m_checkSlot;
    Names* m_names;
    Slot* m_minusSlot;
    Grams* m_grams;
    Slot* m_plusSlot;
    Check* m_check = nullptr;
    Step* m_minus = nullptr;
    Step* m_plus = nullptr;
    std::function<void()> m_wanted;
    bool m_on = true;
    bool m_canStepDown = true;
};

// The lines of a day, 8 apart. The first line of each tick state is made with its controls at once (they give
// the others their places and the look they paint theirs with); from the turn after the column is first shown
// the rest are made a few at a time, in order, so the keyboard and a screen reader soon find every control, and
// a line the pointer comes over is made then. A day of dozens of foods thus opens at the cost of painting it.
class IntakeRows final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(IntakeRows)

public:
    // `made`: wires the controls of the line at an index once they exist.
    explicit IntakeRows(std::function<void(int index, IntakeLine* line)> made, QWidget* parent = nullptr);
    ~IntakeRows() override;

    // A line made for the next index, with the shapes of the lines so far; `on` as it will be set.
    IntakeLine* addLine(const QString& name, const QString& section, bool on);
    void addWidget(QWidget* widget);
    const QList<IntakeLine*>& lines() const { return m_lines; }
    // Makes every line now.
    void makeAll();
    bool allMade() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void makeLine(int index);

    std::function<void(int, IntakeLine*)> m_made;
    QVBoxLayout* m_column;
    QList<IntakeLine*> m_lines;
    std::shared_ptr<IntakeShapes> m_shapes = std::make_shared<IntakeShapes>();
    StepQueue m_steps;
    bool m_shown = false;
};
