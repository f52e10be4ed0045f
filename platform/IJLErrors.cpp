// libjpeg's error handling for the layer: its default ends the process on a fatal
// error and prints warnings to stderr; ours jumps back with a status and stays quiet.

#include "IJLCodec.h"

namespace bowmend {

namespace {

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<TJpegErrorTrap*>(cinfo->err);
    std::longjmp(trap->Jump, 1);
}

void CountWarning(j_common_ptr cinfo, int level) {
    if (level < 0) ++cinfo->err->num_warnings;
}

void Silence(j_common_ptr) {}

}  // namespace

jpeg_error_mgr* InstallErrorTrap(TJpegErrorTrap& trap) {
    jpeg_std_error(&trap.Manager);
    trap.Manager.error_exit = JumpOut;
    trap.Manager.emit_message = CountWarning;
    trap.Manager.output_message = Silence;
    trap.Failure = JpegCodecError;
    return &trap.Manager;
}

void FailJpeg(j_common_ptr cinfo, TJpegStatus status) {
    reinterpret_cast<TJpegErrorTrap*>(cinfo->err)->Failure = status;
    JumpOut(cinfo);
}

}  // namespace bowmend
