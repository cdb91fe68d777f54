#include "link/VexoSignature.h"
#include "link/VexoUpdate.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// What a user waits for after an update's last byte has arrived: its digest taken piece by piece as it
// streams (64 KiB at a time, as the network hands it over), then the signature and the archive's entry
// names checked. Target: within 1.3 times `sha256sum` over the same 100 MiB file, run as its own process.

namespace {

constexpr qint64 kSize = 100LL * 1024 * 1024;

struct Archive
{
    QTemporaryDir dir;
    QString path;
    QByteArray digest;
    QByteArray pem;

    Archive()
    {
        path = dir.filePath(QStringLiteral("health-429600.zip"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("bench_update: cannot write %s", qPrintable(path));
        QByteArray block(1 << 20, Qt::Uninitialized);
        QRandomGenerator gen(42);
        for (qint64 done = 0; done < kSize; done += block.size()) {
            gen.fillRange(reinterpret_cast<quint32*>(block.data()), block.size() / 4);
            out.write(block);
        }
        // An empty end record, so the entry check reads a real (empty) central directory.
        out.write(QByteArray("PK\x05\x06", 4) + QByteArray(18, '\0'));
        out.close();
        digest = vexoSha256OfFile(path);
        QFile key(QFileInfo(QStringLiteral(__FILE__)).absolutePath() +
                  QStringLiteral("/../tests/data/update/update-test-key.pem"));
        if (key.open(QIODevice::ReadOnly))
            pem = key.readAll();
    }
};

Archive& archive()
{
    static Archive a;
    return a;
}

void BM_HashAndVerifyAsItStreams(benchmark::State& state)
{
    Archive& a = archive();
    const qint64 size = QFileInfo(a.path).size();
    const QByteArray text = vexoSignedText(QStringLiteral("health"), 429600, size, a.digest);
    const QByteArray sig = vexoSign(a.pem, text);
    const QList<QByteArray> keys{vexoPublicKeyOf(a.pem)};
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (auto _ : state) {
        QFile in(a.path);
        if (!in.open(QIODevice::ReadOnly))
            state.SkipWithError("cannot read the archive");
        VexoSha256 hash;
        for (qint64 n; (n = in.read(piece.data(), piece.size())) > 0;)
            hash.add(piece.constData(), n);
        const QByteArray digest = hash.hexDigest();
        const bool ok =
            digest == a.digest && vexoVerifySignature(text, sig, keys) && vexoArchiveProblem(a.path).isEmpty();
        if (!ok)
            state.SkipWithError("the archive did not verify");
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_HashAndVerifyAsItStreams)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

void BM_Sha256sumProcess(benchmark::State& state)
{
    Archive& a = archive();
    const qint64 size = QFileInfo(a.path).size();
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral("sha256sum"), {a.path});
        if (!p.waitForFinished(60'000) || p.exitCode() != 0)
            state.SkipWithError("sha256sum failed");
        const QByteArray out = p.readAllStandardOutput();
        if (!out.startsWith(a.digest))
            state.SkipWithError("sha256sum disagrees");
        benchmark::DoNotOptimize(out.size());
    }
    state.SetBytesProcessed(state.iterations() * size);
}
BENCHMARK(BM_Sha256sumProcess)->Unit(benchmark::kMillisecond)->Repetitions(7)->ReportAggregatesOnly(true);

} // namespace
