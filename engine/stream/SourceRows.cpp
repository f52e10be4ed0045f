/*
 * Hands out picture rows from chunks that circulate between reading and use. A chunk is filled by
 * ReadChunk, comes to Row through NextChunk, stays in FHeld until Release, and goes back through
 * Recycle to be filled again. With reading ahead, ReadAhead does the filling on its thread and
 * passes chunks over in FReady under FLock; otherwise NextChunk fills them on the caller's thread.
 * FHeld belongs to the caller's side in both modes and needs no lock.
 */
#include "SourceRows.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace bowmend {

namespace {

constexpr int ChunkRows = 32;
// Chunks the reading may have ready beyond what the run holds.
constexpr int ChunksAhead = 4;

std::size_t BytesPerPixel(TPixelFormat format) { return format == TPixelFormat::pf8bit ? 1 : 3; }

}  // namespace

// heldRows rows can touch heldRows / 32 + 2 chunks: 100 rows from row 31 end at row 130 and touch
// chunks 0 to 4, which is 3 + 2. With a smaller pool, Row could wait for a chunk while the thread
// waits for a free one. For 100 rows the pool is 3 + 2 + 4 = 9.
TSourceRows::TSourceRows(TPictureRowReader& reader, bool readAhead, int heldRows)
    : FReader(reader),
      FRowBytes(static_cast<std::size_t>(reader.Width()) * BytesPerPixel(reader.PixelFormat())),
      FChunkRows(ChunkRows),
      FPoolSize(heldRows / ChunkRows + 2 + ChunksAhead),
      FAhead(readAhead) {
    if (FAhead) FThread = std::thread([this] { ReadAhead(); });
}

TSourceRows::~TSourceRows() {
    {
        std::lock_guard guard(FLock);
        // The thread looks at FStop between chunks, so the join waits for a read in progress to
        // end.
        FStop = true;
    }
    FChanged.notify_all();
    if (FThread.joinable()) FThread.join();
}

std::unique_ptr<TSourceRows::TChunk> TSourceRows::NewChunk() {
    auto chunk = std::make_unique<TChunk>();
    chunk->Bytes.resize(FRowBytes * FChunkRows);
    for (int i = 0; i < FChunkRows; ++i) chunk->Rows.push_back(chunk->Bytes.data() + FRowBytes * i);
    return chunk;
}

void TSourceRows::ReadChunk(TChunk& chunk, int first) {
    chunk.First = first;
    chunk.Count = std::min(FChunkRows, FReader.Height() - first);
    FReader.ReadRows(chunk.Rows.data(), chunk.Count);
}

void TSourceRows::ReadAhead() {
    try {
        for (int next = 0; next < FReader.Height();) {
            std::unique_ptr<TChunk> chunk;
            {
                std::unique_lock lock(FLock);
                FChanged.wait(lock, [&] { return FStop || !FFree.empty() || FMade < FPoolSize; });
                if (FStop) return;
                if (!FFree.empty()) {
                    chunk = std::move(FFree.back());
                    FFree.pop_back();
                } else {
                    // Counted under the lock, while the allocation and the read below go on
                    // without it, so the run can take and recycle chunks meanwhile.
                    ++FMade;
                }
            }
            if (!chunk) chunk = NewChunk();
            ReadChunk(*chunk, next);
            next += chunk->Count;
            {
                std::lock_guard guard(FLock);
                FReady.push_back(std::move(chunk));
            }
            FChanged.notify_all();
        }
    } catch (...) {
        std::lock_guard guard(FLock);
        FError = std::current_exception();
    }
    {
        std::lock_guard guard(FLock);
        // Set after FError, so a NextChunk woken by FDone with nothing ready can tell a failure
        // from the end of the picture.
        FDone = true;
    }
    FChanged.notify_all();
}

std::unique_ptr<TSourceRows::TChunk> TSourceRows::NextChunk() {
    if (!FAhead) {
        // After a failed read the reader is not called again; the same error is raised each time.
        if (FError) std::rethrow_exception(FError);
        if (FNextRead >= FReader.Height()) return nullptr;
        std::unique_ptr<TChunk> chunk;
        if (FFree.empty()) {
            chunk = NewChunk();
        } else {
            chunk = std::move(FFree.back());
            FFree.pop_back();
        }
        try {
            ReadChunk(*chunk, FNextRead);
        } catch (...) {
            FError = std::current_exception();
            throw;
        }
        FNextRead += chunk->Count;
        return chunk;
    }
    std::unique_lock lock(FLock);
    FChanged.wait(lock, [&] { return !FReady.empty() || FDone; });
    // Ready chunks go out before the error is looked at, so the rows read before a failure are
    // still served.
    if (!FReady.empty()) {
        auto chunk = std::move(FReady.front());
        FReady.pop_front();
        return chunk;
    }
    if (FError) std::rethrow_exception(FError);
    return nullptr;
}

void TSourceRows::Recycle(std::unique_ptr<TChunk> chunk) {
    if (!FAhead) {
        FFree.push_back(std::move(chunk));
        return;
    }
    {
        std::lock_guard guard(FLock);
        FFree.push_back(std::move(chunk));
    }
    FChanged.notify_all();
}

const std::uint8_t* TSourceRows::Row(int r) {
    while (FHeld.empty() || FHeld.back()->First + FHeld.back()->Count <= r) {
        auto chunk = NextChunk();
        if (!chunk) throw std::out_of_range("no source row " + std::to_string(r));
        FHeld.push_back(std::move(chunk));
    }
    // Every chunk but the picture's last is full, which lets a division find the chunk.
    const TChunk& chunk = *FHeld[(r - FHeld.front()->First) / FChunkRows];
    return chunk.Rows[r - chunk.First];
}

void TSourceRows::Release(int below) {
    while (!FHeld.empty() && FHeld.front()->First + FHeld.front()->Count <= below) {
        Recycle(std::move(FHeld.front()));
        FHeld.pop_front();
    }
}

void TSourceRows::ReadToEnd() {
    // Gives back every held chunk; otherwise the thread could run out of free ones before the end.
    Release(FReader.Height());
    while (!FExhausted) {
        auto chunk = NextChunk();
        // Stays false if NextChunk throws, so a later call raises the error again.
        FExhausted = !chunk;
        if (chunk) Recycle(std::move(chunk));
    }
    if (FThread.joinable()) FThread.join();
}

int TSourceRows::Finish() {
    ReadToEnd();
    // Asked once the thread, if there was one, has been joined, so nothing else is using the
    // reader.
    return FReader.MissingRows();
}

void TSourceRows::DrainAfterFailure() { ReadToEnd(); }

}  // namespace bowmend
