#pragma once

#include <QStringList>
#include <condition_variable>
#include <mutex>
#include <thread>

// Reads the system's list of faces, and works out where the theme's families fall back to, on a thread of its
// own while the window is being built. The window's first text measurement then finds both ready instead of
// doing them itself. Qt's font database guards itself, so text may be measured on any thread meanwhile; the
// faces a thread loads stay its own, only the list and the fallbacks are shared.
//
// Made before the application object: where Qt finds faces through fontconfig (Linux), the configuration is
// read at once, without the condensed and expanded cuts the application never asks for, and the rest waits
// for applicationReady().
class FontWarmup
{
public:
    FontWarmup(QStringList families, int pixelSize);
    ~FontWarmup(); // waits for the thread; without applicationReady() the font database is left alone
    FontWarmup(const FontWarmup&) = delete;
    FontWarmup& operator=(const FontWarmup&) = delete;

    // The application object exists: the font database can be filled.
    void applicationReady();
    void wait();

private:
    enum class Go { Waiting, Ready, Cancelled };
    void run(const QStringList& families, int pixelSize);

    std::mutex m_mutex;
    std::condition_variable m_changed;
    Go m_go = Go::Waiting;
    std::thread m_thread; // last: it starts running in the constructor
};
