#include <QByteArray>
#include <QtGlobal>
#include <ctime>

// Every test of this folder runs far from India, in a zone whose clocks change and whose offset is not a
// whole number of hours, set before anything reads local time.
namespace {
const bool zoneSet = [] {
    qputenv("TZ", QByteArrayLiteral("America/St_Johns"));
    tzset();
    return true;
}();
} // namespace
