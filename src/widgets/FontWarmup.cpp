#include "widgets/FontWarmup.h"

#include <QByteArray>
#include <QFont>
#include <QFontDatabase>
#include <QFontMetrics>

#if defined(HEALTH_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace {

#if defined(HEALTH_FONTCONFIG)
// The condensed and expanded cuts, and the cuts lighter than a book weight, which nothing in the application
// asks for (its lightest text is regular). A full Noto install has more of them than of every other face
// together, and Qt's font database and each face it sets up walk the whole list: leaving them out of this
// process's view of the fonts makes both less than half the work, and every face the application does use is
// found exactly as before. A variable font, whose widths and weights are ranges, is kept whole; only its named
// instances of other widths and weights are left out.
QByteArray withoutUnusedCuts()
{
    QByteArray rules;
    const auto reject = [&rules](const char* element, const char* value) {
        rules += QByteArrayLiteral("<pattern><patelt name=\"variable\"><bool>false</bool></patelt>"
                                   "<patelt name=\"") +
                 element + QByteArrayLiteral("\"><const>") + value + QByteArrayLiteral("</const></patelt></pattern>");
    };
    for (const char* width : {"ultracondensed", "extracondensed", "condensed", "semicondensed", "semiexpanded",
                              "expanded", "extraexpanded", "ultraexpanded"})
        reject("width", width);
    for (const char* weight : {"thin", "extralight", "light", "demilight"})
        reject("weight", weight);
    return QByteArrayLiteral("<?xml version=\"1.0\"?><!DOCTYPE fontconfig SYSTEM \"urn:fontconfig:fonts.dtd\">"
                             "<fontconfig><selectfont><rejectfont>") +
           rules + QByteArrayLiteral("</rejectfont></selectfont></fontconfig>");
}
#endif

// Loads the system's font configuration and its caches, which Qt's font database reads first, and makes it
// this process's own: the user's and the system's settings, without the cuts it never uses. Should any
// step fail, the configuration is loaded as it stands.
void readFontConfiguration()
{
#if defined(HEALTH_FONTCONFIG)
    if (FcConfig* config = FcInitLoadConfig()) {
        const QByteArray rules = withoutUnusedCuts();
        const bool built =
            FcConfigParseAndLoadFromMemory(config, reinterpret_cast<const FcChar8*>(rules.constData()), FcTrue) &&
            FcConfigBuildFonts(config) && FcConfigSetCurrent(config);
        FcConfigDestroy(config); // once current, the library holds a reference of its own
        if (built)
            return;
    }
    FcInit();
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
