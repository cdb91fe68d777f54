#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <initializer_list>

// One key and value of a form body or query whose keys may repeat.
struct FormPair
{
    QString key;
    QString value;

    bool operator==(const FormPair&) const = default;
};

using FormPairs = QList<FormPair>;

// Texts by key in the order keys were first set: setting a key again replaces its value in place. The
// server sees fields and query entries in this order ("subject" first).
class Fields final
{
public:
    using Entry = QPair<QString, QString>;

    Fields() = default;
    Fields(std::initializer_list<Entry> entries)
    {
        for (const Entry& e : entries)
            set(e.first, e.second);
    }

    void set(const QString& key, const QString& value)
    {
        for (Entry& e : m_entries) {
            if (e.first == key) {
                e.second = value;
                return;
            }
        }
        m_entries.append({key, value});
    }

    // Sets every entry of `other` over these, in its order.
    void merge(const Fields& other)
    {
        for (const Entry& e : other.m_entries)
            set(e.first, e.second);
    }

    bool contains(const QString& key) const
    {
        for (const Entry& e : m_entries) {
            if (e.first == key)
                return true;
        }
        return false;
    }

    // The value, or a null QString when the key is absent.
    QString value(const QString& key) const
    {
        for (const Entry& e : m_entries) {
            if (e.first == key)
                return e.second;
        }
        return {};
    }

    const QList<Entry>& entries() const { return m_entries; }
    qsizetype size() const { return m_entries.size(); }
    bool isEmpty() const { return m_entries.isEmpty(); }
    auto begin() const { return m_entries.cbegin(); }
    auto end() const { return m_entries.cend(); }
    bool operator==(const Fields&) const = default;

private:
    QList<Entry> m_entries;
};
