#include "platform/LogWriteBuffer.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <sqlite3.h>
#include <vector>

namespace {

// Past this much a gathered run is written out at once, so a very large transaction holds little memory.
constexpr size_t kMaxGathered = size_t(4) << 20;
// SQLite's own Unix layer writes at most 128 KiB per call (it was made for a page and its header).
constexpr size_t kMaxWrite = size_t(64) << 10;

struct File
{
    sqlite3_file base;
    sqlite3_file* real; // SQLite's own open file, right behind this one in the same allocation
    bool isLog;
    std::vector<char>* gathered; // appends not yet handed to the system; a log's alone
    sqlite3_int64 start;         // where the gathered bytes go in the file
};

// One lock for every gathered run: a barrier on any database's index writes out all of them. Commits are rare
// and short, so it is never held long.
std::mutex g_lock;
std::vector<File*> g_waiting; // logs holding gathered bytes

sqlite3_vfs g_vfs;

sqlite3_vfs* realVfs()
{
    return static_cast<sqlite3_vfs*>(g_vfs.pAppData);
}

File* of(sqlite3_file* f)
{
    return reinterpret_cast<File*>(f);
}

sqlite3_file* realOf(sqlite3_file* f)
{
    return of(f)->real;
}

// With g_lock held. On a failure the bytes stay gathered, so nothing SQLite wrote is dropped; the error goes
// to the call that asked, which fails its statement.
int writeOutLocked(File* f)
{
    if (!f->gathered || f->gathered->empty())
        return SQLITE_OK;
    std::vector<char>& gathered = *f->gathered;
    size_t done = 0;
    while (done < gathered.size()) {
        const size_t n = std::min(kMaxWrite, gathered.size() - done);
        const int rc = f->real->pMethods->xWrite(f->real, gathered.data() + done, static_cast<int>(n),
                                                 f->start + static_cast<sqlite3_int64>(done));
        if (rc != SQLITE_OK) {
            // What was written stays written; the rest is kept for the next try.
            gathered.erase(gathered.begin(), gathered.begin() + static_cast<std::ptrdiff_t>(done));
            f->start += static_cast<sqlite3_int64>(done);
            return rc;
        }
        done += n;
    }
    gathered.clear();
    g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), f), g_waiting.end());
    return SQLITE_OK;
}

int writeOut(File* f)
{
    const std::lock_guard lock(g_lock);
    return writeOutLocked(f);
}

// Before a commit is published in a shared index: every log's gathered bytes are in the file first.
void writeOutAll()
{
    const std::lock_guard lock(g_lock);
    for (File* f : std::vector<File*>(g_waiting))
        writeOutLocked(f);
}

int fClose(sqlite3_file* f)
{
    File* file = of(f);
    int rc = SQLITE_OK;
    if (file->isLog) {
        rc = writeOut(file);
        const std::lock_guard lock(g_lock);
        g_waiting.erase(std::remove(g_waiting.begin(), g_waiting.end(), file), g_waiting.end());
        delete file->gathered;
        file->gathered = nullptr;
    }
    const int closed = file->real->pMethods ? file->real->pMethods->xClose(file->real) : SQLITE_OK;
    return rc != SQLITE_OK ? rc : closed;
}

int fRead(sqlite3_file* f, void* buf, int n, sqlite3_int64 off)
{
    File* file = of(f);
    if (file->isLog) {
        const std::lock_guard lock(g_lock);
        if (file->gathered && !file->gathered->empty()) {
            const sqlite3_int64 end = file->start + static_cast<sqlite3_int64>(file->gathered->size());
            if (off < end && off + n > file->start && writeOutLocked(file) != SQLITE_OK)
                return SQLITE_IOERR_READ;
        }
    }
    return file->real->pMethods->xRead(file->real, buf, n, off);
}

int fWrite(sqlite3_file* f, const void* buf, int n, sqlite3_int64 off)
{
    File* file = of(f);
    if (!file->isLog)
        return file->real->pMethods->xWrite(file->real, buf, n, off);
    const std::lock_guard lock(g_lock);
    std::vector<char>& gathered = *file->gathered;
    const bool follows = !gathered.empty() && off == file->start + static_cast<sqlite3_int64>(gathered.size());
    if (!gathered.empty() && (!follows || gathered.size() + size_t(n) > kMaxGathered)) {
        if (const int rc = writeOutLocked(file); rc != SQLITE_OK)
            return rc;
    }
    if (gathered.empty()) {
        file->start = off;
        g_waiting.push_back(file);
    }
    const auto* bytes = static_cast<const char*>(buf);
    gathered.insert(gathered.end(), bytes, bytes + n);
    return SQLITE_OK;
}

int fTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    if (of(f)->isLog)
        if (const int rc = writeOut(of(f)); rc != SQLITE_OK)
            return rc;
    return realOf(f)->pMethods->xTruncate(realOf(f), size);
}

int fSync(sqlite3_file* f, int flags)
{
    if (of(f)->isLog)
        if (const int rc = writeOut(of(f)); rc != SQLITE_OK)
            return rc;
    return realOf(f)->pMethods->xSync(realOf(f), flags);
}

int fFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    if (of(f)->isLog)
        if (const int rc = writeOut(of(f)); rc != SQLITE_OK)
            return rc;
    return realOf(f)->pMethods->xFileSize(realOf(f), size);
}

int fLock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xLock(realOf(f), level);
}

int fUnlock(sqlite3_file* f, int level)
{
    return realOf(f)->pMethods->xUnlock(realOf(f), level);
}

int fCheckReservedLock(sqlite3_file* f, int* out)
{
    return realOf(f)->pMethods->xCheckReservedLock(realOf(f), out);
}

int fFileControl(sqlite3_file* f, int op, void* arg)
{
    if (of(f)->isLog)
        if (const int rc = writeOut(of(f)); rc != SQLITE_OK)
            return rc;
    return realOf(f)->pMethods->xFileControl(realOf(f), op, arg);
}

int fSectorSize(sqlite3_file* f)
{
    return realOf(f)->pMethods->xSectorSize(realOf(f));
}

int fDeviceCharacteristics(sqlite3_file* f)
{
    return realOf(f)->pMethods->xDeviceCharacteristics(realOf(f));
}

int fShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return realOf(f)->pMethods->xShmMap(realOf(f), page, size, extend, out);
}

int fShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    writeOutAll();
    return realOf(f)->pMethods->xShmLock(realOf(f), offset, n, flags);
}

void fShmBarrier(sqlite3_file* f)
{
    writeOutAll();
    realOf(f)->pMethods->xShmBarrier(realOf(f));
}

int fShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return realOf(f)->pMethods->xShmUnmap(realOf(f), deleteFlag);
}

int fFetch(sqlite3_file* f, sqlite3_int64 off, int n, void** out)
{
    if (of(f)->isLog) { // a mapping would read round the gathered bytes
        *out = nullptr;
        return SQLITE_OK;
    }
    return realOf(f)->pMethods->xFetch(realOf(f), off, n, out);
}

int fUnfetch(sqlite3_file* f, sqlite3_int64 off, void* p)
{
    return realOf(f)->pMethods->xUnfetch(realOf(f), off, p);
}

// The same table for every file; the calls a file's own layer lacks are left out by the version it gives.
const sqlite3_io_methods kMethods[4] = {
    {},
    {1, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReservedLock, fFileControl,
     fSectorSize, fDeviceCharacteristics, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
    {2, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReservedLock, fFileControl,
     fSectorSize, fDeviceCharacteristics, fShmMap, fShmLock, fShmBarrier, fShmUnmap, nullptr, nullptr},
    {3, fClose, fRead, fWrite, fTruncate, fSync, fFileSize, fLock, fUnlock, fCheckReservedLock, fFileControl,
     fSectorSize, fDeviceCharacteristics, fShmMap, fShmLock, fShmBarrier, fShmUnmap, fFetch, fUnfetch},
};

int vOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* f, int flags, int* outFlags)
{
    auto* file = reinterpret_cast<File*>(f);
    file->real = reinterpret_cast<sqlite3_file*>(file + 1);
    file->base.pMethods = nullptr;
    file->isLog = (flags & SQLITE_OPEN_WAL) != 0;
    file->gathered = nullptr;
    file->start = 0;
    std::memset(file->real, 0, static_cast<size_t>(realVfs()->szOsFile));
    const int rc = realVfs()->xOpen(realVfs(), name, file->real, flags, outFlags);
    if (!file->real->pMethods)
        return rc;
    if (file->isLog)
        file->gathered = new std::vector<char>();
    // SQLite closes a file whose open failed only if it has methods: ours, so the real one is closed too.
    file->base.pMethods = &kMethods[std::clamp(file->real->pMethods->iVersion, 1, 3)];
    return rc;
}

} // namespace

void installLogWriteBuffer()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* real = sqlite3_vfs_find(nullptr);
        if (!real)
            return;
        g_vfs = *real;
        g_vfs.zName = "health-log";
        g_vfs.pAppData = real;
        g_vfs.szOsFile = static_cast<int>(sizeof(File)) + real->szOsFile;
        g_vfs.xOpen = vOpen;
        g_vfs.pNext = nullptr;
        sqlite3_vfs_register(&g_vfs, 1);
    });
}
