#pragma once
// A request resolved once into a plan: the input, what it is read as, the output and
// what it is written as, and the options the settings will be chosen from. Every front
// end runs plans, so the kinds and names are worked out in this one place.
//
// The output's kind follows one rule: the output name's extension chooses the format
// where the input can be written in it (a picture as BMP or JPEG, science samples as
// GeoTIFF or PNG); a name of a format the input cannot be written in is refused before
// anything is read; a name of no known format, and no name, keep the input's own kind.

#include <memory>
#include <optional>
#include <string>

#include "DatasetNames.h"
#include "ImageFiles.h"
#include "Request.h"
#include "platform/InputFile.h"

namespace bowmend {

struct TPlan {
    std::string Input;  // as the user named it
    TImageKind InputKind = TImageKind::Jpeg;
    std::optional<TDatasetName> Dataset;  // a dataset inside a container file
    // The input, opened once for every reading of the run; none for a dataset's name,
    // an image already in memory, or a plan whose file was let go.
    std::shared_ptr<const TInputFile> File;
    std::string Output;
    TImageKind OutputKind = TImageKind::Jpeg;
    TJobOptions Options;
};

// Opens the input and resolves the plan. Raises with the kind of what is wrong: the
// input is missing (NoSuchFile), unreadable (Permission, NotAnImage), or the output
// names a format the input cannot be written in (Usage), the input itself, or a name
// that something other than a regular file (or a link to one) holds: a folder, a FIFO,
// a socket, a device (Output). An output the options name is checked before the input
// is opened; nothing is read but the input's first bytes.
TPlan PlanFile(const std::string& path, const TJobOptions& options);

// The plan of a file that is only read (shown, or its scan pattern found): its input
// and kind as PlanFile finds them, and no output.
TPlan PlanInput(const std::string& path);

// The plan of an image already in memory, of that kind, named name (may be empty: then
// the output is only what options names), its output checked as PlanFile checks it.
TPlan PlanImage(const std::string& name, TImageKind kind, const TJobOptions& options);

// The plan's result written as kind instead, under the name a result of that kind gets
// where the user named none. Raises as PlanFile does for that name.
void AdoptOutputKind(TPlan& plan, TImageKind kind);

// Whether the file is named as a result of an earlier run: NAME.bowfix.EXT.
bool IsResultName(const std::string& path);

// The input of the plan, opened again where it was let go; the kind it is read as must
// not have changed since the plan was made.
const TInputFile& OpenedInput(TPlan& plan);

}  // namespace bowmend
