// What a JPEG file may make the decoder do: take memory in proportion to its bytes,
// and go over its coefficients no more often than a valid progression does.

#include <cinttypes>
#include <cstdio>

#include "IJLCodec.h"
#include "platform/DeclaredSize.h"

namespace bowmend {

namespace {

// The standard's successive approximation splits a coefficient into at most 14
// passes (a first one with Al up to 13, then one refinement per bit).
constexpr std::uint64_t MaxPassesPerCoefficient = 14;

std::uint64_t BlocksOf(const jpeg_component_info& component) {
    return std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
}

std::uint64_t AllBlocks(const jpeg_decompress_struct& cinfo) {
    std::uint64_t blocks = 0;
    for (int c = 0; c < cinfo.num_components; ++c) blocks += BlocksOf(cinfo.comp_info[c]);
    return blocks;
}

// The fewest bytes of coded data the declared blocks can come from. Sequential
// Huffman data spends at least a one-bit DC code and a one-bit end-of-block code on
// every block. In progressive data, runs of end-of-block codes let AC scans cover
// 32767 blocks in a few bits, so the DC scan, one code of at least one bit per block,
// is the bound. Arithmetic data may stop early by design (the decoder supplies zeros),
// so it gives no bound at all.
std::uint64_t NeededBytes(const jpeg_decompress_struct& cinfo) {
    if (cinfo.arith_code) return 0;
    const std::uint64_t bitsPerBlock = cinfo.progressive_mode ? 1 : 2;
    return AllBlocks(cinfo) * bitsPerBlock / 8;
}

struct TScanBudget {
    jpeg_progress_mgr Pub;  // first, so that cinfo->progress leads back here
    int Scan;
    std::uint64_t Used;
    std::uint64_t Limit;
};

// Called before each step of the input; a new scan is charged before its data is read.
void ChargeScan(j_common_ptr common) {
    if (!common->is_decompressor) return;
    auto* cinfo = reinterpret_cast<j_decompress_ptr>(common);
    auto* budget = reinterpret_cast<TScanBudget*>(cinfo->progress);
    if (cinfo->input_scan_number == budget->Scan) return;
    budget->Scan = cinfo->input_scan_number;
    const std::uint64_t band = static_cast<std::uint64_t>(cinfo->Se - cinfo->Ss + 1);
    for (int i = 0; i < cinfo->comps_in_scan; ++i)
        budget->Used += BlocksOf(*cinfo->cur_comp_info[i]) * band;
    if (budget->Used <= budget->Limit) return;
    char text[JMSG_LENGTH_MAX];
    std::snprintf(text, sizeof text,
                  "too many scans: by scan %d the coefficients are decoded more than %" PRIu64
                  " times over",
                  budget->Scan, MaxPassesPerCoefficient);
    FailJpeg(common, JpegTooMuchWork, text);
}

}  // namespace

void CheckDeclaredSize(j_decompress_ptr cinfo, std::uint64_t fileSize) {
    const std::uint64_t consumed = BytesConsumed(cinfo);
    const std::uint64_t held = fileSize > consumed ? fileSize - consumed : 0;
    const std::uint64_t imageBytes = std::uint64_t{cinfo->image_width} * cinfo->image_height *
                                     static_cast<std::uint64_t>(cinfo->num_components);
    const std::uint64_t needed = NeededBytes(*cinfo);
    if (!DeclaresTooMuch(imageBytes, needed, held)) return;
    char text[JMSG_LENGTH_MAX];
    std::snprintf(text, sizeof text,
                  "%u x %u pixels need at least %" PRIu64
                  " bytes of coded data, but the file holds %" PRIu64,
                  cinfo->image_width, cinfo->image_height, needed, held);
    FailJpeg(reinterpret_cast<j_common_ptr>(cinfo), JpegTooLarge, text);
}

void LimitScanWork(j_decompress_ptr cinfo) {
    const auto common = reinterpret_cast<j_common_ptr>(cinfo);
    auto* budget = static_cast<TScanBudget*>(
        (*cinfo->mem->alloc_small)(common, JPOOL_PERMANENT, sizeof(TScanBudget)));
    budget->Pub = {};
    budget->Pub.progress_monitor = ChargeScan;
    budget->Scan = 0;
    budget->Used = 0;
    budget->Limit = AllBlocks(*cinfo) * DCTSIZE2 * MaxPassesPerCoefficient;
    cinfo->progress = &budget->Pub;
}

}  // namespace bowmend
