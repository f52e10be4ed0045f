#pragma once
// What the window needs to show images: science samples through a display stretch,
// and the correction's own steps by the names the window's commands carry.

#include "engine/pictures/DarkLines.h"
#include "engine/pictures/Geometry.h"
#include "engine/samples/BandNames.h"
#include "engine/samples/SampleDisplay.h"
#include "engine/samples/SampleTypes.h"
