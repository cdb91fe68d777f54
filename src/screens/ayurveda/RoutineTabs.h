#pragma once

#include "screens/ayurveda/AyurKit.h"

#include <QList>

// The day clock with the current period marked, the daily routine and the seasons with the current one.
class RoutineTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RoutineTab)

public:
    RoutineTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    // Per day-clock row: whether it is drawn as the current period.
    const QList<bool>& clockHighlights() const { return m_highlights; }
    // The titles of the season rows ("<season> · now" for the current one).
    const QStringList& seasonTitles() const { return m_seasons; }

protected:
    void rebuild() override;
    void showEvent(QShowEvent* event) override;

private:
    QList<bool> m_highlights;
    QStringList m_seasons;
    int m_drawnHour = -1;
};

// Children's doses by age and home care for common complaints, each with when to see a doctor.
class KidsTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(KidsTab)

public:
    KidsTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    const QList<ayurui::ExpandCard*>& careCards() const { return m_cards; }

protected:
    void rebuild() override;

private:
    QList<ayurui::ExpandCard*> m_cards;
};
