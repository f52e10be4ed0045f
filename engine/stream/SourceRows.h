#pragma once
// A picture's rows as a run walks down them: read ahead in chunks on a thread of its
// own (or, with one thread, when first asked for), held until the run lets them go, so
// that only a few bands of rows are ever in memory. A bounded pool of chunks keeps the
// reading from running ahead further than that.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "RowSupply.h"
#include "raster/image/PictureRows.h"

namespace bowmend {

class TSourceRows final : public TRowSupply {
public:
    // readAhead: read on a thread of its own. heldRows: how many rows the run keeps at
    // once at most; the reading may run a few chunks further ahead.
    TSourceRows(TPictureRowReader& reader, bool readAhead, int heldRows);
    // Stops the reading where it is.
    ~TSourceRows() override;
    TSourceRows(const TSourceRows&) = delete;
    TSourceRows& operator=(const TSourceRows&) = delete;

    // Row r, read if need be; r never goes below the last Release. Raises the reader's
    // error.
    const std::uint8_t* Row(int r) override;
    // Rows above `below` are not asked for again.
    void Release(int below) override;
    // Reads to the end, the rows unused, and returns how many rows the file lacked.
    // Raises the reader's error.
    int Finish();
    // After a failure of the run: reads to the end all the same, since a file that
    // cannot be read is reported as such whatever else went wrong. Raises the reader's
    // error, if it has one.
    void DrainAfterFailure();

private:
    struct TChunk {
        int First = 0;  // source row of Rows[0]
        int Count = 0;
        std::vector<std::uint8_t> Bytes;
        std::vector<std::uint8_t*> Rows;
    };

    std::unique_ptr<TChunk> NewChunk();
    void ReadChunk(TChunk& chunk, int first);
    void ReadAhead();
    // The next chunk in order, from the thread or read here; none after the last.
    std::unique_ptr<TChunk> NextChunk();
    void Recycle(std::unique_ptr<TChunk> chunk);
    void ReadToEnd();

    TPictureRowReader& FReader;
    std::size_t FRowBytes;
    int FChunkRows;
    int FPoolSize;
    bool FAhead;
    int FNextRead = 0;  // the first row not yet read, where this thread reads
    bool FExhausted = false;
    std::deque<std::unique_ptr<TChunk>> FHeld;  // in order, on the run's side

    // Shared with the reading thread.
    std::mutex FLock;
    std::condition_variable FChanged;
    std::deque<std::unique_ptr<TChunk>> FReady;  // read, not yet taken
    std::vector<std::unique_ptr<TChunk>> FFree;
    int FMade = 0;  // chunks in existence, at most FPoolSize
    bool FDone = false;
    bool FStop = false;
    std::exception_ptr FError;
    std::thread FThread;
};

}  // namespace bowmend
