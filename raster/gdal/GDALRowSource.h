#pragma once
// The rows of a GDAL dataset, read by bowmend-gdal-reader in a process of its own, so
// that a driver crashing or hanging on a hostile file fails that file and nothing else.
// The whole-image read is built on it, and a run that streams takes rows from it as the
// bands need them.

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "GDALDescription.h"
#include "GDALReaderClient.h"

namespace bowmend {

// The reader ends when the thread that made its row source ends (so that no reader
// outlives a program killed outright): that thread must outlive the row source.
class TGdalRowSource {
public:
    // Starts a reader and opens name in it: a local file, or a subdataset by GDAL's name.
    // Raises as ReadGdalImage does, and EInvalidGraphic when the reader crashes, stalls or
    // answers nonsense ("the HDF4 reader crashed on this file (signal 11)").
    explicit TGdalRowSource(const std::string& name, const TGdalReaderOptions& options = {});
    ~TGdalRowSource();

    const TGdalDescription& Description() const { return FDescription; }
    std::size_t RowBytes() const;

    // Asks for rows [y, y + rows) of band. Answers come in the order asked, so a caller
    // may ask ahead while it takes earlier rows; at most MaxAsked may wait.
    void Ask(int band, int y, int rows);
    // Takes the rows asked for first into out, RowBytes() * their count bytes. Raises
    // EInvalidGraphic with the reader's reason when they cannot be read.
    void Take(std::uint8_t* out);
    std::size_t Asked() const { return FAsked.size(); }
    static constexpr std::size_t MaxAsked = 16;

private:
    std::unique_ptr<gdal::TReaderClient> FReader;
    TGdalDescription FDescription;
    struct TAsk {
        int Band, Y, Rows;
    };
    std::deque<TAsk> FAsked;
};

// The file's bands, from 0, that `bands` names from 1, in its order; all of them where it
// names none. Raises EInvalidGraphic of kind Usage for a band the file lacks.
std::vector<int> FileBands(const std::vector<int>& bands, int fileBands);

// GdalSubdatasets, through a reader of its own.
std::vector<TGdalDataset> ReadSubdatasets(const std::string& name,
                                          const TGdalReaderOptions& options = {});

}  // namespace bowmend
