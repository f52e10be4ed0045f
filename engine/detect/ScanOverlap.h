#pragma once
// The overlap of neighbouring scans: the first rows of a scan show ground that rows of
// the scan before showed already, as many rows above as the bow-tie makes it there, none
// at the swath centre and more towards either edge. Repeats that are the same at every
// column (pixels or rows repeated by an enlargement or a scaler, checkerboards) begin
// each period with rows that are closest to the rows above by one offset for all
// columns.

#include "OverlapEvidence.h"
#include "ScanRows.h"

namespace bowmend {

// Reads only the rows DetectionRows lists.
TOverlap MeasureOverlap(const TScanRows& rows, int s, int residue, int threads = 0);
// The same on a quarter of the boundaries of a tall picture, at a quarter of the cost:
// about half the evidence, enough to tell whether measuring is worth it.
TOverlap GlanceAtOverlap(const TScanRows& rows, int s, int residue);

}  // namespace bowmend
