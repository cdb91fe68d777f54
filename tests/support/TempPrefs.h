#pragma once

#include "platform/Preferences.h"

#include <QTemporaryDir>

#include <memory>

// A preferences store over a real SQLite file in a fresh folder; reopen() proves what was saved.
class TempPrefs final
{
public:
    TempPrefs() : m_prefs(std::make_unique<Preferences>(file())) {}

    Preferences& operator*() { return *m_prefs; }
    Preferences* operator->() { return m_prefs.get(); }
    Preferences& get() const { return *m_prefs; }
    QString file() const { return m_dir.path() + QStringLiteral("/preferences.sqlite"); }
    QString dir() const { return m_dir.path(); }

    Preferences& reopen()
    {
        m_prefs.reset();
        m_prefs = std::make_unique<Preferences>(file());
        return *m_prefs;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Preferences> m_prefs;
};
