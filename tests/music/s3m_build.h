// Builds small S3M module images for the music tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

namespace s3m {

// With kNone, pack_pattern omits the volume byte, and a cell with only an instrument stores note
// byte 255.
constexpr int kNone = -1;

// pack_pattern emits only rows 0..63 and masks channel to its low five bits.
struct Cell {
    int row = 0;
    int channel = 0;    // S3M channel 0..31
    int note = kNone;   // raw note byte (0x40 = C-4), 254 cut
    int inst = 0;       // with a note byte
    int volume = kNone; // 0..64
    char effect = 0;    // 'A'..'Z'
    int param = 0;
};

struct Sample {
    std::vector<uint8_t> data; // raw bytes as stored in the file
    int type = 1;
    bool is16 = false;
    bool loop = false;
    uint32_t loop_start = 0, loop_end = 0;
    int volume = 64;
    uint32_t c4speed = 8363;
    // A length set here is written as given, so a header can claim more samples than the data
    // holds. loop_end is never checked against the data either.
    int64_t length = -1; // in samples; -1: from the data
};

struct Module {
    uint16_t version = 0x1320;
    uint16_t flags = 0;
    uint16_t sample_format = 1; // 2: unsigned
    int speed = 6, tempo = 125, global_volume = 64, master = 0xFF;
    uint8_t channels[32];
    std::vector<int> orders = {0, 255};
    std::vector<Sample> samples;
    std::vector<std::vector<Cell>> patterns = {{}};
    std::vector<uint8_t> pans = std::vector<uint8_t>(32, 0); // default pan bytes

    Module() {
        std::memset(channels, 0xFF, sizeof channels);
        // Even channels c get type c/2 and odd ones 8 + c/2. Worked: c=3 gives 9. Channels 16..31
        // stay 0xFF.
        for (int c = 0; c < 16; c++)
            channels[c] = static_cast<uint8_t>((c & 1) ? 8 + c / 2 : c / 2);
    }
};

// Little-endian, low byte first; v must already hold at+2 bytes, since indexing does not grow it.
inline void put16(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    v[at] = static_cast<uint8_t>(x);
    v[at + 1] = static_cast<uint8_t>(x >> 8);
}
// Low word first, so the four bytes run from least to most significant.
inline void put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    put16(v, at, x & 0xFFFF);
    put16(v, at + 2, x >> 16);
}
// Pads with zeros to the next 16-byte boundary and returns that offset, because pointers in the
// image count 16-byte paragraphs.
inline size_t align16(std::vector<uint8_t>& v) {
    while (v.size() % 16)
        v.push_back(0);
    return v.size();
}

inline std::vector<uint8_t> pack_pattern(const std::vector<Cell>& cells) {
    // The first two bytes hold the packed length, filled in once the rows are written.
    std::vector<uint8_t> p = {0, 0};
    for (int row = 0; row < 64; row++) {
        for (const Cell& c : cells) {
            if (c.row != row) continue;
            // The lead byte carries the channel in bits 0..4. Bit 0x20 means note and instrument
            // follow, 0x40 a volume byte, and 0x80 an effect and parameter.
            uint8_t what = static_cast<uint8_t>(c.channel & 31);
            if (c.note != kNone || c.inst) what |= 0x20;
            if (c.volume != kNone) what |= 0x40;
            if (c.effect) what |= 0x80;
            p.push_back(what);
            if (what & 0x20) {
                p.push_back(static_cast<uint8_t>(c.note == kNone ? 255 : c.note));
                p.push_back(static_cast<uint8_t>(c.inst));
            }
            if (what & 0x40) p.push_back(static_cast<uint8_t>(c.volume));
            if (what & 0x80) {
                p.push_back(static_cast<uint8_t>(c.effect - 'A' + 1));
                p.push_back(static_cast<uint8_t>(c.param));
            }
        }
        // A zero byte ends each of the 64 rows, so empty rows still take one byte.
        p.push_back(0);
    }
    // The stored length includes the two length bytes themselves.
    put16(p, 0, static_cast<uint32_t>(p.size()));
    return p;
}

inline std::vector<uint8_t> build(const Module& m) {
    std::vector<uint8_t> f(0x60, 0);
    std::memcpy(f.data(), "test module", 11);
    f[0x1C] = 0x1A;
    f[0x1D] = 16;
    // Order, sample and pattern counts sit at 0x20, 0x22 and 0x24, so orders start right after the
    // 0x60-byte header.
    put16(f, 0x20, static_cast<uint32_t>(m.orders.size()));
    put16(f, 0x22, static_cast<uint32_t>(m.samples.size()));
    put16(f, 0x24, static_cast<uint32_t>(m.patterns.size()));
    put16(f, 0x26, m.flags);
    put16(f, 0x28, m.version);
    put16(f, 0x2A, m.sample_format);
    std::memcpy(f.data() + 0x2C, "SCRM", 4);
    f[0x30] = static_cast<uint8_t>(m.global_volume);
    f[0x31] = static_cast<uint8_t>(m.speed);
    f[0x32] = static_cast<uint8_t>(m.tempo);
    f[0x33] = static_cast<uint8_t>(m.master);
    f[0x35] = 252;
    std::memcpy(f.data() + 0x40, m.channels, 32);
    for (int o : m.orders)
        f.push_back(static_cast<uint8_t>(o));
    const size_t ins_ptrs = f.size();
    f.resize(f.size() + 2 * m.samples.size());
    const size_t pat_ptrs = f.size();
    f.resize(f.size() + 2 * m.patterns.size());
    // Pan bytes follow the pointer tables only when pans is non-empty; the default supplies 32
    // zero bytes.
    if (!m.pans.empty()) f.insert(f.end(), m.pans.begin(), m.pans.end());
    for (size_t i = 0; i < m.samples.size(); i++) {
        const Sample& s = m.samples[i];
        const size_t h = align16(f);
        put16(f, ins_ptrs + 2 * i, static_cast<uint32_t>(h / 16));
        // Each sample header is 0x50 bytes, starting at a 16-byte boundary.
        f.resize(h + 0x50, 0);
        f[h] = static_cast<uint8_t>(s.type);
        int64_t len =
            s.length >= 0 ? s.length : static_cast<int64_t>(s.data.size() / (s.is16 ? 2 : 1));
        put32(f, h + 16, static_cast<uint32_t>(len));
        put32(f, h + 20, s.loop_start);
        put32(f, h + 24, s.loop_end);
        f[h + 28] = static_cast<uint8_t>(s.volume);
        // Flag bit 0 marks a looped sample and bit 2 a 16-bit one.
        f[h + 31] = static_cast<uint8_t>((s.loop ? 1 : 0) | (s.is16 ? 4 : 0));
        put32(f, h + 32, s.c4speed);
        std::memcpy(f.data() + h + 0x4C, "SCRS", 4);
        // The data offset is known only after aligning past the header, so the pointer is written
        // back afterwards. Worked: d = 0x1230 gives paragraph 0x123, so byte 13 is 0 and the word
        // is 0x0123.
        const size_t d = align16(f);
        f[h + 13] = static_cast<uint8_t>((d / 16) >> 16);
        put16(f, h + 14, static_cast<uint32_t>((d / 16) & 0xFFFF));
        f.insert(f.end(), s.data.begin(), s.data.end());
    }
    for (size_t i = 0; i < m.patterns.size(); i++) {
        const size_t at = align16(f);
        // Patterns come after all sample data, each on its own 16-byte boundary.
        put16(f, pat_ptrs + 2 * i, static_cast<uint32_t>(at / 16));
        std::vector<uint8_t> p = pack_pattern(m.patterns[i]);
        f.insert(f.end(), p.begin(), p.end());
    }
    return f;
}

// A looped square-ish sample of n bytes, signed.
inline Sample loop_sample(size_t n = 256, int volume = 64) {
    Sample s;
    for (size_t i = 0; i < n; i++)
        s.data.push_back(static_cast<uint8_t>(i < n / 2 ? 100 : -100));
    s.loop = true;
    s.loop_start = 0;
    // The loop spans the whole sample, so playback never runs out of data.
    s.loop_end = static_cast<uint32_t>(n);
    s.volume = volume;
    return s;
}

} // namespace s3m
