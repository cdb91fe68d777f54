#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Every test of this folder runs in a zone whose clocks change, set before anything reads local time.
namespace {
const bool zoneSet = [] {
    qputenv("TZ", QByteArrayLiteral("America/New_York"));
    tzset();
    return true;
}();
} // namespace
