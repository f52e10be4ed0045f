// libjpeg's error handling for the layer: its default ends the process on a fatal
// error and prints warnings to stderr; ours jumps back with a status and libjpeg's own
// text of the reason, and keeps warnings quiet.

#include <algorithm>
#include <cstring>

#include "IJLCodec.h"

namespace bowmend {

namespace {

[[noreturn]] void JumpOut(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<TJpegErrorTrap*>(cinfo->err);
    std::longjmp(trap->Jump, 1);
}

// libjpeg asks for backing store when its whole-image buffers would pass the memory
// limit we set; its own text for that says nothing to a user.
void FailFromLibrary(j_common_ptr cinfo) {
    auto* trap = reinterpret_cast<TJpegErrorTrap*>(cinfo->err);
    if (cinfo->err->msg_code == JERR_NO_BACKING_STORE)
        CopyReason(trap->Message, sizeof trap->Message,
                   "the image needs more than 2 GiB of decoder memory");
    else
        (*cinfo->err->format_message)(cinfo, trap->Message);
    JumpOut(cinfo);
}

// The first scan is the one every row needs; a later one only refines rows.
void NoteShortData(j_common_ptr cinfo, TJpegErrorTrap& trap) {
    if (!cinfo->is_decompressor || trap.ShortFromRow >= 0) return;
    const auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    const int code = cinfo->err->msg_code;
    const bool ranOut = code == JWRN_HIT_MARKER || (code == JWRN_JPEG_EOF && d->arith_code);
    if (ranOut && d->input_scan_number == 1) trap.ShortFromRow = d->input_iMCU_row;
}

// Whether the warning just given says the coded data is damaged: every "Corrupt JPEG
// data" (a bad Huffman or arithmetic code, a marker out of place, a segment cut short,
// stray bytes) and a progression out of order. The others (an unknown JFIF version, an
// unknown Adobe transform) leave the picture as the file means it.
bool TellsOfDamage(j_common_ptr cinfo, const char* text) {
    const int code = cinfo->err->msg_code;
    return code == JWRN_BOGUS_PROGRESSION || code == JWRN_NOT_SEQUENTIAL ||
           std::strncmp(text, "Corrupt JPEG data", 17) == 0;
}

void KeepWarning(j_common_ptr cinfo, int level) {
    if (level >= 0) return;
    auto* trap = reinterpret_cast<TJpegErrorTrap*>(cinfo->err);
    ++cinfo->err->num_warnings;
    const int code = cinfo->err->msg_code;
    // Whether a file that ends early lacks anything is judged once it is read.
    const bool eof = code == JWRN_JPEG_EOF;
    if (eof ? trap->EndedEarly[0] == '\0' : trap->Damage[0] == '\0') {
        char text[JMSG_LENGTH_MAX];
        (*cinfo->err->format_message)(cinfo, text);
        if (eof)
            CopyReason(trap->EndedEarly, sizeof trap->EndedEarly, text);
        else if (TellsOfDamage(cinfo, text))
            CopyReason(trap->Damage, sizeof trap->Damage, text);
    }
    NoteShortData(cinfo, *trap);
}

void Silence(j_common_ptr) {}

}  // namespace

void CopyReason(char* to, std::size_t size, const char* text) noexcept {
    if (size == 0) return;
    const std::size_t n = std::min(std::strlen(text), size - 1);
    std::memcpy(to, text, n);
    to[n] = '\0';
}

jpeg_error_mgr* InstallErrorTrap(TJpegErrorTrap& trap) {
    jpeg_std_error(&trap.Manager);
    trap.Manager.error_exit = FailFromLibrary;
    trap.Manager.emit_message = KeepWarning;
    trap.Manager.output_message = Silence;
    trap.Failure = JpegCodecError;
    trap.Message[0] = '\0';
    trap.Damage[0] = '\0';
    trap.EndedEarly[0] = '\0';
    trap.ShortFromRow = -1;
    return &trap.Manager;
}

void FailJpeg(j_common_ptr cinfo, TJpegStatus status, const char* message) {
    auto* trap = reinterpret_cast<TJpegErrorTrap*>(cinfo->err);
    trap->Failure = status;
    CopyReason(trap->Message, sizeof trap->Message, message);
    JumpOut(cinfo);
}

}  // namespace bowmend
