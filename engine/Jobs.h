#pragma once
// What front ends ask of the engine: requests resolved into plans, plans run on files
// or on images already read, the scan pattern found in the pixels, the class table and
// the formats read and written. The window, the command line and the scripting module
// include this face, not the engine's rooms.

#include "engine/core/CorrectionSettings.h"
#include "engine/core/Parallel.h"
#include "engine/core/Resolution.h"
#include "engine/core/ResultSize.h"
#include "engine/core/ScanGeometry.h"
#include "engine/job/BatchPlan.h"
#include "engine/job/CorrectionJob.h"
#include "engine/job/DatasetNames.h"
#include "engine/job/DetectionJob.h"
#include "engine/job/FileRules.h"
#include "engine/job/GeolocatedOutput.h"
#include "engine/job/ImageFiles.h"
#include "engine/job/ImageParts.h"
#include "engine/job/InputReading.h"
#include "engine/job/LibraryVersions.h"
#include "engine/job/Plan.h"
#include "engine/job/Request.h"
#include "engine/job/SettingsChoice.h"
#include "engine/samples/GeolocationCorrection.h"
