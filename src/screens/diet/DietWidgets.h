#pragma once

#include "widgets/ElidedButton.h"

#include <QColor>
#include <QList>
#include <QPair>
#include <QPushButton>
#include <QString>
#include <QWidget>
#include <functional>

class QToolButton;
class TextLabel;

// A compact chip with a coloured outline, for a share of a need; a text wider than the chip is cut with an
// ellipsis.
class StatusChip final : public QWidget
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StatusChip)

public:
    StatusChip(const QString& text, const QColor& outline, QWidget* parent = nullptr);
    const QString& text() const { return m_text; }
    QColor outline() const { return m_outline; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    QColor m_outline;
};

// A labelled drop-down: the options (key, shown text) in order; a value that is none of the keys shows the first
// option without changing the value. Choosing calls chosen with the option's key. A width above 0 fixes its
// width, 0 lets it take its place in the row, and the default makes it as wide as its longest choice (narrower
// only where the row is narrower).
inline constexpr int kAsWideAsItsChoices = -1;
QWidget* labelledDrop(const QString& label, const QString& value, const QList<QPair<QString, QString>>& options,
                      std::function<void(const QString&)> chosen, QWidget* parent = nullptr,
                      int width = kAsWideAsItsChoices);

// A line of a nutrient: its label at the start, the figures at the end.
QWidget* figureLine(const QString& label, const QString& figures, QWidget* parent = nullptr);

// A small round button of a portion stepper or a removal.
QToolButton* stepButton(const QString& icon, const QString& tooltip, QWidget* parent = nullptr);
