#pragma once
// The picture the scan-pattern detection reads of science samples, gathered while their
// rows go by once: the display stretch of the shown bands measured over every row, and
// only the rows the detection reads kept and drawn through it. Those rows are the ones
// the display of the whole image draws (SampleDisplay.h), so the detection gives the
// same answer without the whole file in memory.

#include "engine/detect/GatheredRows.h"
#include "raster/image/SampleRows.h"

namespace bowmend {

// Reads every row of reader. Raises what the reader raises.
TGatheredRows GatherSampleRows(TSampleRowReader& reader);

}  // namespace bowmend
