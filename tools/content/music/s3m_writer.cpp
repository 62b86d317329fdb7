// S3M module writer: header, order list, parapointers, instrument headers,
// sample data (16-byte aligned) and packed patterns.
#include "tools/content/music/s3m_writer.h"

#include <algorithm>
#include <cstring>

namespace content {

namespace {

// Writes the low 16 bits of v little-endian into two bytes that must already exist, since it never
// grows the buffer.
void set16(Bytes& b, size_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v & 0xFF);
    b[at + 1] = static_cast<uint8_t>((v >> 8) & 0xFF);
}
void set32(Bytes& b, size_t at, uint32_t v) {
    set16(b, at, v & 0xFFFF);
    set16(b, at + 2, v >> 16);
}
// Pads with zeros to the next multiple of 16 and returns that size. The next block starts at that
// offset, and the format stores it divided by 16. A size of 0x61 becomes 0x70.
size_t align16(Bytes& b) {
    while (b.size() % 16)
        b.push_back(0);
    return b.size();
}
// Copies at most max bytes and adds no terminator, so the field must already be zero-filled for
// shorter text.
void set_text(Bytes& b, size_t at, const std::string& s, size_t max) {
    std::memcpy(b.data() + at, s.data(), std::min(s.size(), max));
}

// The pattern is built apart in p and appended only at the end, so a cell on a channel outside
// 0..channels-1 returns false and leaves out unchanged.
bool pack_pattern(const std::vector<S3mCell>& cells, int channels, Bytes& out) {
    // Placeholder for the packed length, filled in once every row is written.
    Bytes p = {0, 0};
    for (int row = 0; row < 64; row++) {
        for (const S3mCell& c : cells) {
            if (c.row != row) continue;
            if (c.channel < 0 || c.channel >= channels) return false;
            // The flag byte holds the channel in its low bits; 0x20 says note and instrument
            // follow, 0x40 a volume, 0x80 an effect and parameter. A cell on row 0, channel 2 with
            // note 0x40, instrument 1 and volume 44 packs as 0x62 0x40 0x01 0x2C.
            uint8_t what = static_cast<uint8_t>(c.channel);
            // An instrument alone still sets the note flag; its note byte is then 255, no note.
            const bool has_note = c.note != kS3mEmpty || c.instrument;
            if (has_note) what |= 0x20;
            if (c.volume != kS3mEmpty) what |= 0x40;
            if (c.effect) what |= 0x80;
            p.push_back(what);
            if (has_note) {
                p.push_back(static_cast<uint8_t>(c.note == kS3mEmpty ? 255 : c.note));
                p.push_back(static_cast<uint8_t>(c.instrument));
            }
            if (c.volume != kS3mEmpty) p.push_back(static_cast<uint8_t>(std::clamp(c.volume, 0, 64)));
            if (c.effect) {
                p.push_back(static_cast<uint8_t>(c.effect - 'A' + 1));
                p.push_back(static_cast<uint8_t>(c.param));
            }
        }
        // A zero closes each row, so a pattern with no cells still takes 2 + 64 = 66 bytes.
        p.push_back(0);
    }
    // The stored length counts its own two bytes.
    set16(p, 0, static_cast<uint32_t>(p.size()));
    out.insert(out.end(), p.begin(), p.end());
    return true;
}

} // namespace

int s3m_note(const std::string& name) {
    if (name.size() != 3) return kS3mEmpty;
    // Letters sit at their semitone index; the gaps are the sharps.
    static const char* letters = "C D EF G A B";
    const char* at = std::strchr(letters, name[0]);
    // strchr would also match a space, and a terminating zero matches at index 12, which the
    // semitone check below rejects along with B#.
    if (!at || name[0] == ' ') return kS3mEmpty;
    int semitone = static_cast<int>(at - letters);
    if (name[1] == '#') semitone++;
    else if (name[1] != '-') return kS3mEmpty;
    if (name[2] < '0' || name[2] > '7' || semitone > 11) return kS3mEmpty;
    // Octave in the high nibble, semitone in the low: "F#3" gives 3 * 16 + 6 = 0x36.
    return (name[2] - '0') * 16 + semitone;
}

Bytes s3m_encode(const S3mSong& s) {
    // Any value these fields cannot hold returns an empty buffer, never a partial file.
    if (s.channels < 1 || s.channels > 16 || s.orders.empty() || s.samples.size() > 99 ||
        s.patterns.size() > 100)
        return {};
    Bytes f(0x60, 0);
    set_text(f, 0, s.name, 27);
    f[0x1C] = 0x1A;
    f[0x1D] = 16;
    std::vector<int> orders = s.orders;
    orders.push_back(255); // end of song
    // The order count is kept even by padding with another 255.
    if (orders.size() % 2) orders.push_back(255);
    set16(f, 0x20, static_cast<uint32_t>(orders.size()));
    set16(f, 0x22, static_cast<uint32_t>(s.samples.size()));
    set16(f, 0x24, static_cast<uint32_t>(s.patterns.size()));
    set16(f, 0x26, 0);
    set16(f, 0x28, 0x1320);
    set16(f, 0x2A, 2); // unsigned samples
    std::memcpy(f.data() + 0x2C, "SCRM", 4);
    f[0x30] = static_cast<uint8_t>(s.global_volume);
    f[0x31] = static_cast<uint8_t>(s.speed);
    f[0x32] = static_cast<uint8_t>(s.tempo);
    f[0x33] = static_cast<uint8_t>(0x80 | s.master_volume); // stereo
    f[0x35] = 252;                                          // a panning table follows
    // Enabled even channels take left settings 0..7 and odd ones right settings 8..15: channel 3
    // gets 8 + 1 = 9. 0xFF disables the rest.
    for (int c = 0; c < 32; c++)
        f[0x40 + c] = c < s.channels ? static_cast<uint8_t>((c % 2) ? 8 + c / 2 : c / 2) : 0xFF;
    for (int o : orders) {
        if (o != 255 && (o < 0 || o >= static_cast<int>(s.patterns.size()))) return {};
        f.push_back(static_cast<uint8_t>(o));
    }
    // The pointer tables are reserved as zeros and filled as each block is placed. They are
    // addressed by index, so growing f later does not invalidate them.
    const size_t ins_ptrs = f.size();
    f.resize(f.size() + 2 * s.samples.size());
    const size_t pat_ptrs = f.size();
    f.resize(f.size() + 2 * s.patterns.size());
    for (int c = 0; c < 32; c++) {
        // Without a given pan, even channels sit at 4 and odd ones at 11. 0x20 marks the entry as
        // set, and disabled channels get 0.
        int pan = (c % 2) ? 11 : 4;
        if (c < static_cast<int>(s.pans.size())) pan = std::clamp(s.pans[c], 0, 15);
        f.push_back(static_cast<uint8_t>(c < s.channels ? 0x20 | pan : 0));
    }
    for (size_t i = 0; i < s.samples.size(); i++) {
        const S3mSample& smp = s.samples[i];
        // Each block starts on a 16-byte boundary, and its offset / 16 must fit in 16 bits.
        const size_t h = align16(f);
        if (h / 16 > 0xFFFF) return {};
        set16(f, ins_ptrs + 2 * i, static_cast<uint32_t>(h / 16));
        f.resize(h + 0x50, 0);
        f[h] = 1;
        set_text(f, h + 1, smp.name.substr(0, 8) + ".SMP", 12);
        set32(f, h + 0x10, static_cast<uint32_t>(smp.data.size()));
        set32(f, h + 0x14, smp.loop ? smp.loop_start : 0);
        set32(f, h + 0x18, smp.loop ? smp.loop_end : 0);
        f[h + 0x1C] = static_cast<uint8_t>(std::clamp(smp.volume, 0, 64));
        f[h + 0x1F] = smp.loop ? 1 : 0;
        set32(f, h + 0x20, smp.c4speed);
        set_text(f, h + 0x30, smp.name, 27);
        std::memcpy(f.data() + h + 0x4C, "SCRS", 4);
        // The 0x50-byte header starts aligned, so the data follows it directly. Its pointer is
        // split into a high byte at 0x0D and the low 16 bits at 0x0E.
        const size_t d = align16(f);
        f[h + 0x0D] = static_cast<uint8_t>((d / 16) >> 16);
        set16(f, h + 0x0E, static_cast<uint32_t>((d / 16) & 0xFFFF));
        // Adding 128 turns signed into unsigned: -128 becomes 0, 0 becomes 128 and 127 becomes
        // 255.
        for (int8_t v : smp.data)
            f.push_back(static_cast<uint8_t>(v + 128));
    }
    for (size_t i = 0; i < s.patterns.size(); i++) {
        const size_t at = align16(f);
        if (at / 16 > 0xFFFF) return {};
        set16(f, pat_ptrs + 2 * i, static_cast<uint32_t>(at / 16));
        // A bad channel in any pattern fails the whole file.
        if (!pack_pattern(s.patterns[i], s.channels, f)) return {};
    }
    return f;
}

} // namespace content
