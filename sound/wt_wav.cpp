// WAV reader: takes the format and the sample bytes of an uncompressed PCM
// RIFF WAVE file, read through the file layer (plain files and archive
// members alike), and refuses every other layout with a message of the
// module "Sound".
#include "sound/wt_wav.h"

#include "sound/wt_snd.h"
#include "toolkit/wt_error.h"
#include "toolkit/wt_io.h"
#include "toolkit/wt_mem.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

namespace {

uint16_t u16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
uint32_t u32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

int fail(WT_FILE* file, int code) {
    if (file) wt_io_fclose(file);
    wt_error_report(wt_snd_module(), code, nullptr);
    return 0;
}

} // namespace

int wt_wav_read(wt_snd_effect* effect) {
    if (!effect) return fail(nullptr, WT_SND_ERR_NULL_SOUND);
    std::snprintf(wt_error_context, sizeof wt_error_context, "%s", effect->name);
    WT_FILE* file = wt_io_fopen(effect->name, "rb");
    if (!file) return fail(nullptr, WT_SND_ERR_WAV_OPEN);
    long file_size = -1;
    if (wt_io_fseek(file, 0, SEEK_END) == 0) file_size = wt_io_ftell(file);
    wt_io_rewind(file);

    uint8_t head[20] = {};
    wt_io_fread(head, 1, sizeof head, file);
    if (std::memcmp(head, "RIFF", 4) != 0) return fail(file, WT_SND_ERR_WAV_RIFF);
    if (std::memcmp(head + 8, "WAVE", 4) != 0 || std::memcmp(head + 12, "fmt ", 4) != 0)
        return fail(file, WT_SND_ERR_WAV_WAVE);
    const int64_t next_chunk = 20 + static_cast<int64_t>(u32(head + 16));

    uint8_t fmt[16] = {};
    wt_io_fread(fmt, 1, 14, file);
    wt_io_fread(fmt + 14, 1, 2, file);
    if (u16(fmt) != 1) return fail(file, WT_SND_ERR_WAV_PCM);

    uint8_t chunk[8] = {};
    if (next_chunk + 8 > file_size || wt_io_fseek(file, static_cast<long>(next_chunk), SEEK_SET) != 0 ||
        wt_io_fread(chunk, 1, 8, file) != 8 || std::memcmp(chunk, "data", 4) != 0)
        return fail(file, WT_SND_ERR_WAV_DATA);
    // A data size past the end of the file is cut to the bytes present, so
    // neither the allocation nor the sound reaches beyond the file.
    uint32_t size = u32(chunk + 4);
    const int64_t present = file_size - (next_chunk + 8);
    if (static_cast<int64_t>(size) > present) size = static_cast<uint32_t>(present);

    effect->format.format_tag = u16(fmt);
    effect->format.channels = u16(fmt + 2);
    effect->format.samples_per_sec = u32(fmt + 4);
    effect->format.avg_bytes_per_sec = u32(fmt + 8);
    effect->format.block_align = u16(fmt + 12);
    effect->format.bits_per_sample = u16(fmt + 14);
    effect->format.cb_size = 0;
    auto* data = static_cast<uint8_t*>(wt_mem_alloc(size ? size : 1));
    if (!data) return fail(file, WT_SND_ERR_NULL_SOUND);
    effect->size = static_cast<uint32_t>(wt_io_fread(data, 1, size, file));
    effect->data = data;
    wt_io_fclose(file);
    return 1;
}
