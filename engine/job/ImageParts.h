#pragma once
// Correcting an image a part of its rows at a time, as a lazy array's chunks are, with
// the very result rows of the whole image's run. A part reads, beyond its own rows,
// the rows its bands reach, the covered rows that rows no band covers copy, and the
// bottom rows the dark-row repair looks at.

#include <vector>

#include "CorrectionJob.h"
#include "Plan.h"
#include "engine/core/CorrectionSettings.h"

namespace bowmend {

struct TRowRange {
    int First = 0, Last = 0;  // rows First .. Last - 1
    bool operator==(const TRowRange&) const = default;
};

// The source rows that give result rows `rows` of an image of this size, a picture or
// science samples (whose last band may differ: BandWalk.h).
TRowRange SourceRowsFor(const TCorrectionSettings& settings, int width, int height, TRowRange rows);

// The result rows in spans of about `rows` each, each a whole number of scans that
// begins where a band begins, so that a part in the middle reads one row beyond its own.
std::vector<TRowRange> ResultRanges(const TCorrectionSettings& settings, int height, int rows);

// The settings of a plan for an image known by its width alone, as a lazy array is:
// the options, else what the width suggests. Raises a usage error when the options ask
// to find the class or phase in the pixels, which the whole image would have to show.
TChosenSettings ChooseSettingsForWidth(const TPlan& plan, int width);

// Result rows `rows` of an image part.Height rows tall into result, from source, which
// holds the image's rows from part.Top on and at least SourceRowsFor. Raises a usage
// error for a part that lacks rows it needs. A part carries no georeference.
void CorrectInputPart(const TInputImage& source, const TImagePart& part, TRowRange rows,
                      const TCorrectionSettings& settings, const TCorrectionHooks& hooks,
                      TCorrectedImage& result);

}  // namespace bowmend
