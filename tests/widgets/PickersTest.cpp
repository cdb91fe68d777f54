#include "widgets/Pickers.h"

#include <QCalendarWidget>
#include <QTimeEdit>
#include <gtest/gtest.h>

TEST(Pickers, DateStaysWithinItsRange)
{
    const QDate min(2024, 2, 10), max(2024, 3, 20);
    DatePickerDialog early(QDate(2024, 1, 1), min, max);
    EXPECT_EQ(early.date(), min);
    DatePickerDialog late(QDate(2025, 1, 1), min, max);
    EXPECT_EQ(late.date(), max);
    late.calendar()->setSelectedDate(QDate(2024, 3, 25));
    EXPECT_EQ(late.date(), max) << "days past the maximum cannot be chosen";
    EXPECT_EQ(late.calendar()->minimumDate(), min);
    EXPECT_EQ(late.calendar()->maximumDate(), max);
}

TEST(Pickers, AnswerTheChoiceOrNothing)
{
    QWidget parent;
    std::optional<QDate> date = QDate();
    DatePickerDialog* d = pickDate(&parent, QDate(2024, 3, 5), QDate(2024, 1, 1), QDate(2024, 12, 31),
                                   [&](std::optional<QDate> v) { date = v; });
    d->calendar()->setSelectedDate(QDate(2024, 3, 7));
    d->accept();
    EXPECT_EQ(date, QDate(2024, 3, 7));

    std::optional<QTime> time = QTime(1, 1);
    TimePickerDialog* t = pickTime(&parent, QTime(6, 30), [&](std::optional<QTime> v) { time = v; });
    EXPECT_EQ(t->editor()->time(), QTime(6, 30));
    t->reject();
    EXPECT_FALSE(time.has_value());
}
