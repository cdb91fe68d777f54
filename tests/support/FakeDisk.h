#pragma once

// SQLite's file layer as a test wants the disk to be: normal, full, a read-only folder, or failing. It sits
// over SQLite's own layer as the default, so every database the process opens goes through it, the
// preferences store's included; a mode holds until it is changed, and a scope puts the disk back as it was.
namespace fakedisk {

enum class Mode {
    Normal,
    Full,     // reads work; every write answers SQLITE_FULL
    ReadOnly, // files that exist open read-only; a missing database or journal cannot be created
    Failing,  // reads work; writes and flushes answer an I/O error
};

void setMode(Mode mode);
Mode mode();

class Scope final
{
public:
    explicit Scope(Mode m)
        : m_before(mode())
    {
        setMode(m);
    }
    ~Scope() { setMode(m_before); }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

private:
    Mode m_before;
};

} // namespace fakedisk
