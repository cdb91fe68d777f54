#include "widgets/Pickers.h"

#include "widgets/Theme.h"

#include <QCalendarWidget>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>
#include <QTextCharFormat>
#include <QTimeEdit>
#include <QVBoxLayout>

namespace {

// Cancel and OK under the content, right-aligned.
QHBoxLayout* buttonRow(QDialog* dialog)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    row->addStretch(1);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), dialog);
    setHudRole(cancel, HudRole::Text);
    cancel->setAutoDefault(false);
    auto* ok = new QPushButton(QStringLiteral("OK"), dialog);
    ok->setDefault(true);
    row->addWidget(cancel);
    row->addWidget(ok);
    QObject::connect(cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    QObject::connect(ok, &QPushButton::clicked, dialog, &QDialog::accept);
    return row;
}

// A calendar that draws the days it will not take (before its first or after its last day) as disabled, so a
// day that cannot be picked does not look like one that can.
class RangeCalendar final : public QCalendarWidget
{
public:
    using QCalendarWidget::QCalendarWidget;

protected:
    void paintCell(QPainter* painter, const QRect& rect, QDate date) const override
    {
        if (date >= minimumDate() && date <= maximumDate()) {
            QCalendarWidget::paintCell(painter, rect, date);
            return;
        }
        painter->save();
        painter->setPen(withAlpha(QColor::fromRgba(hudTheme().palette.muted), 0.35));
        painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
        painter->restore();
    }
};

} // namespace

DatePickerDialog::DatePickerDialog(const QDate& initial, const QDate& min, const QDate& max, QWidget* parent)
    : HudDialog(parent)
{
    setWindowTitle(QStringLiteral("Select date"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 14);
    column->setSpacing(12);
    m_calendar = new RangeCalendar(this);
    m_calendar->setGridVisible(false);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    if (min.isValid())
        m_calendar->setMinimumDate(min);
    if (max.isValid())
        m_calendar->setMaximumDate(max);
    QTextCharFormat weekend;
    weekend.setForeground(QColor::fromRgba(hudTheme().palette.onSurface));
    m_calendar->setWeekdayTextFormat(Qt::Saturday, weekend);
    m_calendar->setWeekdayTextFormat(Qt::Sunday, weekend);
    QTextCharFormat header;
    header.setForeground(QColor::fromRgba(hudTheme().palette.muted));
    m_calendar->setHeaderTextFormat(header);
    QDate start = initial.isValid() ? initial : QDate::currentDate();
    if (min.isValid() && start < min)
        start = min;
    if (max.isValid() && start > max)
        start = max;
    m_calendar->setSelectedDate(start);
    column->addWidget(m_calendar);
    column->addLayout(buttonRow(this));
    connect(m_calendar, &QCalendarWidget::activated, this, &QDialog::accept);
    resize(360, 380);
}

QDate DatePickerDialog::date() const
{
    return m_calendar->selectedDate();
}

TimePickerDialog::TimePickerDialog(const QTime& initial, QWidget* parent)
    : HudDialog(parent)
{
    setWindowTitle(QStringLiteral("Select time"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 14);
    column->setSpacing(16);
    m_edit = new QTimeEdit(initial.isValid() ? initial : QTime(8, 0), this);
    m_edit->setDisplayFormat(QStringLiteral("HH:mm"));
    m_edit->setWrapping(true);
    m_edit->setAlignment(Qt::AlignCenter);
    QFont big = hudTheme().text.headlineMedium.font();
    m_edit->setFont(big);
    m_edit->setMinimumHeight(64);
    column->addWidget(m_edit);
    column->addLayout(buttonRow(this));
    resize(280, 170);
}

QTime TimePickerDialog::time() const
{
    return m_edit->time();
}

DatePickerDialog* pickDate(QWidget* parent, const QDate& initial, const QDate& min, const QDate& max,
                           std::function<void(std::optional<QDate>)> done)
{
    auto* dialog = new DatePickerDialog(initial, min, max, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        if (done)
            done(code == QDialog::Accepted ? std::optional<QDate>(dialog->date()) : std::nullopt);
    });
    dialog->open();
    return dialog;
}

TimePickerDialog* pickTime(QWidget* parent, const QTime& initial, std::function<void(std::optional<QTime>)> done)
{
    auto* dialog = new TimePickerDialog(initial, parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, done = std::move(done)](int code) {
        if (done)
            done(code == QDialog::Accepted ? std::optional<QTime>(dialog->time()) : std::nullopt);
    });
    dialog->open();
    return dialog;
}
