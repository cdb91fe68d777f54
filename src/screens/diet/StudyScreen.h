#pragma once

#include "widgets/RemotePage.h"

#include <memory>

struct AppContext;

// How the chosen person has eaten and how their weight moved over a period: figures, the trends of weight and
// calories, the site's analysis, a week-by-week table and the daily log, where a day can be logged by hand or
// deleted.
class StudyScreen final : public RemotePage
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(StudyScreen)

public:
    explicit StudyScreen(AppContext& ctx, QWidget* parent = nullptr);

    // The period in days ("30", "90", "180" or "365"); "90" when the page opens.
    const QString& days() const { return *m_days; }
    // Chooses a period: another one loads the page afresh.
    void setDays(const QString& days);
    // "Log a day": asks for the day's figures, then posts them.
    void logDay();
    // The body for an answer as the page draws it; null for an answer the page cannot use.
    QWidget* bodyFor(const Json& answer) { return buildBody(answer, ctl()); }

private:
    StudyScreen(AppContext& ctx, std::shared_ptr<QString> days, QWidget* parent);
    void installChrome();
    QWidget* buildBody(const Json& data, RemoteCtl& ctl);

    AppContext& m_ctx;
    std::shared_ptr<QString> m_days;
};
