#pragma once

#include "screens/ayurveda/AyurKit.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

class QLineEdit;

// The conditions of the document, searchable by name, Ayurvedic name and dosha; each opens its page.
class ConditionsTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConditionsTab)

public:
    ConditionsTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return m_search; }
    // The slugs of the conditions listed now, in order.
    QStringList shownSlugs() const;
    const std::vector<std::pair<QString, ayurui::RowCard*>>& cards() const { return m_cards; }

protected:
    void rebuild() override;

private:
    void filter();

    QString m_query;
    QLineEdit* m_search = nullptr;
    std::vector<std::pair<QString, ayurui::RowCard*>> m_cards; // slug, card
};

// The classical formulations, each opening its page.
class MedicinesTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(MedicinesTab)

public:
    MedicinesTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    const QList<ayurui::RowCard*>& cards() const { return m_cards; }

protected:
    void rebuild() override;

private:
    QList<ayurui::RowCard*> m_cards;
};

// The herbs, searchable by name, Sanskrit name and uses; each opens in place.
class HerbsTab final : public ayurui::AyurTab
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HerbsTab)

public:
    HerbsTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    QLineEdit* searchField() const { return m_search; }
    // The names of the herbs listed now, in order.
    QStringList shownHerbs() const;
    const std::vector<std::pair<QString, ayurui::ExpandCard*>>& cards() const { return m_cards; }

protected:
    void rebuild() override;

private:
    void filter();

    QString m_query;
    QLineEdit* m_search = nullptr;
    std::vector<std::pair<QString, ayurui::ExpandCard*>> m_cards; // name, card
};

// A search field with the hint and a search icon.
QLineEdit* searchFieldFor(const QString& hint, const QString& text, QWidget* parent = nullptr);
