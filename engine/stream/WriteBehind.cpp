/*
 * Passes rows from the caller to a writer on another thread. WriteRows copies them into FFilling,
 * HandOver queues each full chunk in FReady, and WriteAll writes the chunks in order and returns
 * them to FFree. A writer's error is kept in FError, ends the thread and is rethrown on the
 * caller's side. Finish must follow the last row, since the thread ends with it.
 */
#include "WriteBehind.h"

#include <cstring>

namespace bowmend {

namespace {

constexpr int ChunkRows = 16;
// Chunks in existence at most: one filling, one being written, the rest waiting.
constexpr int PoolChunks = 4;

}  // namespace

TWriteBehind::TWriteBehind(TPictureRowWriter& writer, std::size_t rowBytes)
    : FWriter(writer), FRowBytes(rowBytes) {
    FThread = std::thread([this] { WriteAll(); });
}

TWriteBehind::~TWriteBehind() { Stop(); }

void TWriteBehind::Stop() noexcept {
    {
        std::lock_guard guard(FLock);
        FStop = true;
    }
    FChanged.notify_all();
    if (FThread.joinable()) FThread.join();
}

std::unique_ptr<TWriteBehind::TChunk> TWriteBehind::FreeChunk() {
    std::unique_lock lock(FLock);
    // The wait also ends on an error: the thread is gone by then and would never free a chunk.
    FChanged.wait(lock, [&] { return FError || !FFree.empty() || FMade < PoolChunks; });
    if (FError) std::rethrow_exception(FError);
    if (!FFree.empty()) {
        auto chunk = std::move(FFree.back());
        FFree.pop_back();
        return chunk;
    }
    ++FMade;
    lock.unlock();
    auto chunk = std::make_unique<TChunk>();
    chunk->Bytes.resize(FRowBytes * ChunkRows);
    for (int i = 0; i < ChunkRows; ++i) chunk->Rows.push_back(chunk->Bytes.data() + FRowBytes * i);
    return chunk;
}

void TWriteBehind::HandOver() {
    {
        std::lock_guard guard(FLock);
        if (FError) std::rethrow_exception(FError);
        // The move leaves FFilling null, which makes WriteRows fetch another chunk for the next
        // row.
        FReady.push_back(std::move(FFilling));
    }
    FChanged.notify_all();
}

void TWriteBehind::WriteRows(const std::uint8_t* const* rows, int count) {
    for (int k = 0; k < count; ++k) {
        if (!FFilling) FFilling = FreeChunk();
        std::memcpy(FFilling->Bytes.data() + FRowBytes * FFilling->Count, rows[k], FRowBytes);
        if (++FFilling->Count == ChunkRows) HandOver();
    }
}

void TWriteBehind::WriteAll() {
    std::unique_lock lock(FLock);
    for (;;) {
        FChanged.wait(lock, [&] { return FStop || FEnd || !FReady.empty(); });
        // FStop leaves queued chunks unwritten, while FEnd ends the loop only when the queue is
        // empty.
        if (FStop || FReady.empty()) return;
        auto chunk = std::move(FReady.front());
        FReady.pop_front();
        // Set under the same lock as the pop, so Finish cannot take an empty queue for finished
        // work while this chunk is being written.
        FWriting = true;
        lock.unlock();
        try {
            FWriter.WriteRows(chunk->Rows.data(), chunk->Count);
        } catch (...) {
            lock.lock();
            FError = std::current_exception();
            FWriting = false;
            FChanged.notify_all();
            return;
        }
        lock.lock();
        FWriting = false;
        // WriteRows places rows by Count, so a reused chunk must start again at zero.
        chunk->Count = 0;
        FFree.push_back(std::move(chunk));
        FChanged.notify_all();
    }
}

void TWriteBehind::Finish() {
    // Hands over the partly filled chunk: 40 rows make two chunks of 16 and this one of 8.
    if (FFilling && FFilling->Count > 0) HandOver();
    {
        std::unique_lock lock(FLock);
        FEnd = true;
        FChanged.notify_all();
        FChanged.wait(lock, [&] { return FError || (FReady.empty() && !FWriting); });
        if (FError) std::rethrow_exception(FError);
    }
    if (FThread.joinable()) FThread.join();
}

void TWriteBehind::Commit() {
    // Does no harm after an earlier Finish: nothing is filling or queued, so it returns or raises
    // the kept error again.
    Finish();
    FWriter.Commit();
}

}  // namespace bowmend
