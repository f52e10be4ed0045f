#pragma once
// Result rows written on a thread of their own, so that encoding a file overlaps the
// correcting of the rows that follow: the rows are copied into chunks, a bounded pool
// of them, which the thread hands to the file's writer in order. A failure of the
// writer is raised on the next rows given, or by Finish.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "raster/image/PictureRows.h"

namespace bowmend {

class TWriteBehind final : public TPictureRowWriter {
public:
    // Rows of rowBytes bytes each, for writer.
    TWriteBehind(TPictureRowWriter& writer, std::size_t rowBytes);
    // Stops the writing where it is; rows not yet written are left out.
    ~TWriteBehind() override;
    TWriteBehind(const TWriteBehind&) = delete;
    TWriteBehind& operator=(const TWriteBehind&) = delete;

    void WriteRows(const std::uint8_t* const* rows, int count) override;
    // Every row given written; raises the writer's error.
    void Finish();
    // Finish, then the writer's own Commit.
    void Commit() override;

private:
    struct TChunk {
        std::vector<std::uint8_t> Bytes;
        std::vector<const std::uint8_t*> Rows;
        int Count = 0;
    };

    std::unique_ptr<TChunk> FreeChunk();
    void HandOver();
    void WriteAll();
    void Stop() noexcept;

    TPictureRowWriter& FWriter;
    std::size_t FRowBytes;
    std::unique_ptr<TChunk> FFilling;  // on the caller's side

    // Shared with the writing thread.
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TChunk>> FReady;
    std::vector<std::unique_ptr<TChunk>> FFree;
    int FMade = 0;
    bool FWriting = false;  // the thread holds a chunk
    bool FEnd = false;      // no more rows come
    bool FStop = false;
    std::exception_ptr FError;
    std::thread FThread;
};

}  // namespace bowmend
