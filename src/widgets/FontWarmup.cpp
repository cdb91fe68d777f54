#include "widgets/FontWarmup.h"

#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#if defined(Q_OS_LINUX)
#include <dlfcn.h>
#endif

namespace {

// Loads the system's font configuration and its caches, which Qt's font database reads first. Looked up in the
// process rather than linked: the font library is already loaded as a dependency of Qt's GUI library.
void readFontConfiguration()
{
#if defined(Q_OS_LINUX)
    using Init = int (*)();
    if (auto init = reinterpret_cast<Init>(dlsym(RTLD_DEFAULT, "FcInit")))
        init();
#endif
}

} // namespace

FontWarmup::FontWarmup(QStringList families, int pixelSize)
    : m_thread([this, families = std::move(families), pixelSize] { run(families, pixelSize); })
{}

FontWarmup::~FontWarmup()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_go == Go::Waiting)
            m_go = Go::Cancelled;
    }
    m_changed.notify_all();
    wait();
}

void FontWarmup::applicationReady()
{
    {
        const std::lock_guard lock(m_mutex);
        if (m_go == Go::Waiting)
            m_go = Go::Ready;
    }
    m_changed.notify_all();
}

void FontWarmup::wait()
{
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void FontWarmup::run(const QStringList& families, int pixelSize)
{
    readFontConfiguration();
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_go != Go::Waiting; });
        if (m_go == Go::Cancelled)
            return;
    }
    QFontDatabase::families();
    // One measurement in the families' first face: loading it asks for, and keeps, that face's fallbacks.
    QFont font;
    font.setFamilies(families);
    font.setPixelSize(pixelSize);
    QFontMetrics(font).horizontalAdvance(QStringLiteral("A"));
}
