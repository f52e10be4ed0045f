/*
 * Serves sample rows from a sliding window of strips. Row reads strips in order until the wanted
 * row is held, and Release moves strips wholly above a row to a free list, from which ReadStrip
 * takes its buffers before allocating new ones. Once FFailed is set, by a failed read or by
 * draining, no further strip is read.
 */
#include "SampleSourceRows.h"

#include <algorithm>
#include <stdexcept>
#include <string>

namespace bowmend {

// At least one row per strip: zero would make Row divide by zero and ReadStrip never advance.
TSampleSourceRows::TSampleSourceRows(TSampleRowReader& reader)
    : FReader(reader),
      FRowBytes(reader.Header().RowBytes()),
      FStripRows(std::max(1, reader.StripRows())) {}

void TSampleSourceRows::ReadStrip() {
    const TSampleHeader& h = Header();
    std::unique_ptr<TStrip> strip;
    if (FFree.empty()) {
        strip = std::make_unique<TStrip>();
        strip->Bytes.resize(FRowBytes * std::size_t(FStripRows) * std::size_t(h.Bands));
    } else {
        strip = std::move(FFree.back());
        FFree.pop_back();
    }
    strip->First = FNextRead;
    strip->Count = std::min(FStripRows, h.Height - FNextRead);
    std::vector<std::uint8_t*> planes;
    // Bands are spaced by full strips even when the last strip is short, so Row's offsets hold for
    // every strip.
    for (int b = 0; b < h.Bands; ++b)
        planes.push_back(strip->Bytes.data() + std::size_t(b) * FStripRows * FRowBytes);
    try {
        FReader.ReadRows(strip->First, strip->Count, planes.data());
    } catch (...) {
        FFailed = true;
        throw;
    }
    FNextRead += strip->Count;
    FHeld.push_back(std::move(strip));
}

const std::uint8_t* TSampleSourceRows::Row(int band, int r) {
    r = std::clamp(r, 0, Header().Height - 1);
    while (FHeld.empty() || FHeld.back()->First + FHeld.back()->Count <= r) {
        if (FFailed || FNextRead >= Header().Height)
            throw std::out_of_range("no source row " + std::to_string(r));
        ReadStrip();
    }
    if (r < FHeld.front()->First)
        throw std::out_of_range("source row " + std::to_string(r) + " was let go");
    // Strips start at multiples of FStripRows, so with 10-row strips and the front at 20, row 37
    // is in strip (37 - 20) / 10 = 1.
    const TStrip& strip = *FHeld[std::size_t(r - FHeld.front()->First) / FStripRows];
    return strip.Bytes.data() +
           (std::size_t(band) * FStripRows + std::size_t(r - strip.First)) * FRowBytes;
}

void TSampleSourceRows::Release(int below) {
    // The bottom row stays for the rows below the image that read it.
    below = std::min(below, Header().Height - 1);
    while (!FHeld.empty() && FHeld.front()->First + FHeld.front()->Count <= below) {
        FFree.push_back(std::move(FHeld.front()));
        FHeld.pop_front();
    }
}

void TSampleSourceRows::DrainAfterFailure() {
    if (FFailed) return;
    FHeld.clear();
    FFree.clear();
    FFailed = true;
    FReader.ReadToEnd();
}

}  // namespace bowmend
