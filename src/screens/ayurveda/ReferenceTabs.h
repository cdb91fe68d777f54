#pragma once

#include "screens/ayurveda/AyurKit.h"

#include <QLineEdit>
#include <QList>
#include <QString>
#include <QStringList>
#include <utility>
#include <vector>

// A search field with the hint and a search icon.
QLineEdit* searchFieldFor(const QString& hint, const QString& text, QWidget* parent = nullptr);

// A tab of the document's entries under a search field, a card each in document order; a card whose entry does
// not match the query is hidden. The query outlives a rebuild (a language switch).
template <class Card> class SearchedTab : public ayurui::AyurTab
{
public:
    using AyurTab::AyurTab;
    QLineEdit* searchField() const { return m_search; }
    const std::vector<std::pair<QString, Card*>>& cards() const { return m_cards; }

protected:
    // The entries listed, and whether one matches the query.
    virtual const Json& entries() const = 0;
    virtual bool matches(const Json& entry, const QString& query) const = 0;

    // Puts a new search field, holding the query, on the page.
    void addSearch(const QString& hint, const QString& name)
    {
        m_search = searchFieldFor(hint, m_query);
        m_search->setObjectName(name);
        QObject::connect(m_search, &QLineEdit::textChanged, this, [this](const QString& text) {
            m_query = text;
            filter();
        });
        m_page->add(m_search);
    }
    void addCard(const QString& key, Card* card)
    {
        m_cards.emplace_back(key, card);
        m_page->add(card);
    }
    void filter()
    {
        const Json& all = entries();
        for (size_t i = 0; i < m_cards.size() && i < all.size(); ++i)
            m_cards[i].second->setVisible(matches(all[i], m_query));
    }
    // The keys of the cards shown now, in order.
    QStringList shownKeys() const
    {
        QStringList out;
        for (const auto& [key, card] : m_cards)
            if (!card->isHidden())
                out << key;
        return out;
    }

    QString m_query;
    QLineEdit* m_search = nullptr;
    std::vector<std::pair<QString, Card*>> m_cards; // key, card
};

// The conditions of the document, searchable by name, Ayurvedic name and dosha; each opens its page.
class ConditionsTab final : public SearchedTab<ayurui::RowCard>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(ConditionsTab)

public:
    ConditionsTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    // The slugs of the conditions listed now, in order.
    QStringList shownSlugs() const { return shownKeys(); }

protected:
    void rebuild() override;
    const Json& entries() const override;
    bool matches(const Json& entry, const QString& query) const override;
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
class HerbsTab final : public SearchedTab<ayurui::ExpandCard>
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(HerbsTab)

public:
    HerbsTab(AppContext& ctx, ayurui::AyurSource& source, QWidget* parent = nullptr);
    // The names of the herbs listed now, in order.
    QStringList shownHerbs() const { return shownKeys(); }

protected:
    void rebuild() override;
    const Json& entries() const override;
    bool matches(const Json& entry, const QString& query) const override;
};
