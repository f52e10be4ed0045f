/*
 * Reports the JPEG codec's version text on one labelled line.
 */
#include "LibraryVersions.h"

#include "IJL.h"

namespace bowmend {

std::string LibraryVersions() {
    return std::string(ijlGetLibVersion()->CodecVersion) + " (JPEG)\n";
}

}  // namespace bowmend
