#pragma once
// The type lists of the window's file dialogs, made from the one table of formats.

#include <vector>

#include "IWindowFace.h"
#include "engine/Jobs.h"

namespace bowmend {

// Every format this build reads together, then each one, then every file.
std::vector<TFileFilter> OpenFileFilters();
// The formats a result is written in: GeoTIFF and PNG for science samples, BMP and
// JPEG for pictures.
std::vector<const TImageFormat*> WritableFormats(bool samples);
// One per format of WritableFormats(samples), in its order.
std::vector<TFileFilter> SaveFileFilters(bool samples);
// The index in SaveFileFilters(samples) of the format path names; -1: none of them.
int SaveFilterOfName(const std::string& path, bool samples);

}  // namespace bowmend
