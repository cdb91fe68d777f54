#pragma once

#include "utils/Json.h"

#include <QDate>
#include <QString>

class FakeAccounts;
class FakeSite;
struct FakeResponse;
struct RecordedRequest;

// The site's dish catalogue and family grocery list over a FakeSite, for the accounts of FakeAccounts, from
// <data>/diet/dishes.json and groceries.json. A dish's figures are worked out from the food table
// (foods.json) over its ingredients, and its shares of the day's need from the nutrition calculator over the
// subject's profile in the summary fixtures. Both pages only read: nothing here changes between answers.
class FakeDishes final
{
public:
    FakeDishes(FakeSite& site, const FakeAccounts& accounts);
    // The day the site takes as today (for the age in the day's need).
    void setToday(const QDate& day) { m_today = day; }

private:
    FakeResponse list(const RecordedRequest& r) const;
    FakeResponse detail(const RecordedRequest& r) const;
    FakeResponse groceries(const RecordedRequest& r) const;
    Json readFixture(const QString& name) const;
    // The subject's summary ("profile" and "vitals") when the request's user may see that subject.
    std::optional<Json> summaryOf(const QString& user, const QString& subject) const;

    const FakeAccounts& m_accounts;
    QString m_dataDir;
    QDate m_today;
};
