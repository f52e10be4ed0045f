/*
 * Walks an in-memory image from top to bottom, handing out pointers into its planes.
 */
#include "SampleRows.h"

#include <algorithm>

namespace bowmend {

TSampleBlock TImageBlocks::Next() {
    TSampleBlock block;
    block.Y = FNext;
    // Ten rows in fours give 4, 4, 2, then 0.
    block.Rows = std::max(0, std::min(FRows, FImage.Height() - FNext));
    for (int b = 0; b < FImage.Bands(); ++b)
        block.Planes.push_back(block.Rows > 0 ? FImage.Row(b, FNext) : nullptr);
    FNext += block.Rows;
    return block;
}

}  // namespace bowmend
