#pragma once
// The source rows a band walk reads as it walks down them: a picture's rows as its file
// gives them (SourceRows.h), or one plane of science samples seen as a picture.

#include <cstdint>

namespace bowmend {

class TRowSupply {
public:
    virtual ~TRowSupply() = default;
    // Row r, read if need be; r never goes below the last Release. Raises the reader's
    // error.
    virtual const std::uint8_t* Row(int r) = 0;
    // Rows above `below` are not asked for again.
    virtual void Release(int below) = 0;
};

}  // namespace bowmend
