#include "i18n/I18n.h"
#include "widgets/Gallery.h"
#include "widgets/HudBackground.h"

#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

namespace {

void settle()
{
    for (int i = 0; i < 6; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

// One frame of the whole component gallery at 1280x800, after a first frame that fills the caches
// (backdrop, blurred glows, icons, text layouts). Argument: 0 English, 1 Hindi.
void BM_PaintGallery(benchmark::State& state)
{
    AppLang::instance().set(state.range(0) == 1 ? QStringLiteral("hi") : QStringLiteral("en"));
    HudBackground window(gallery::everything());
    window.resize(1280, 800);
    window.show();
    settle();
    QImage frame(window.size(), QImage::Format_ARGB32_Premultiplied);
    {
        QPainter p(&frame);
        window.render(&p);
    }
    for (auto _ : state) {
        QPainter p(&frame);
        window.render(&p);
        p.end();
        benchmark::DoNotOptimize(frame.constBits());
    }
    AppLang::instance().set(QStringLiteral("en"));
}
BENCHMARK(BM_PaintGallery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
