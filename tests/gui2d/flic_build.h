// Builds small FLIC files byte by byte for the movie tests: a header, frame
// chunks holding sub-chunks of raw bytes, and any other chunk.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace flic {

using Bytes = std::vector<unsigned char>;

inline void put16(Bytes& b, unsigned v) {
    b.push_back(static_cast<unsigned char>(v & 0xFF));
    b.push_back(static_cast<unsigned char>((v >> 8) & 0xFF));
}
inline void put32(Bytes& b, uint32_t v) {
    put16(b, v & 0xFFFF);
    put16(b, v >> 16);
}

constexpr unsigned kFli = 0xAF11, kFlc = 0xAF12;

// The 128-byte header; size is patched by file().
inline Bytes header(unsigned magic, unsigned frames, unsigned w, unsigned h, uint32_t speed) {
    Bytes b;
    put32(b, 0);
    put16(b, magic);
    put16(b, frames);
    put16(b, w);
    put16(b, h);
    put16(b, 8);
    put16(b, 0);
    put32(b, speed);
    b.resize(128, 0);
    return b;
}

// A sub-chunk: 6-byte header (size, type) and its data.
inline Bytes sub(unsigned type, const Bytes& data) {
    Bytes b;
    put32(b, static_cast<uint32_t>(6 + data.size()));
    put16(b, type);
    b.insert(b.end(), data.begin(), data.end());
    return b;
}

// Any chunk: size, type, then the body as given.
inline Bytes chunk(unsigned type, const Bytes& body) {
    Bytes b;
    put32(b, static_cast<uint32_t>(6 + body.size()));
    put16(b, type);
    b.insert(b.end(), body.begin(), body.end());
    return b;
}

// A frame chunk holding the sub-chunks in order.
inline Bytes frame(std::initializer_list<Bytes> subs) {
    Bytes body;
    put16(body, static_cast<unsigned>(subs.size()));
    body.resize(body.size() + 8, 0);
    for (const Bytes& s : subs)
        body.insert(body.end(), s.begin(), s.end());
    return chunk(0xF1FA, body);
}

inline Bytes file(Bytes head, std::initializer_list<Bytes> chunks) {
    for (const Bytes& c : chunks)
        head.insert(head.end(), c.begin(), c.end());
    const uint32_t size = static_cast<uint32_t>(head.size());
    for (int i = 0; i < 4; i++)
        head[i] = static_cast<unsigned char>(size >> (8 * i));
    return head;
}

} // namespace flic
