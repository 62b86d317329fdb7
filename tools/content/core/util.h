// Small shared helpers of the content builder: a deterministic pseudo-random
// generator, tileable value noise, little-endian byte output and file writing.
// Everything here is pure: the same inputs always give the same bytes.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace content {

using Bytes = std::vector<uint8_t>;

// xorshift-multiply generator with an explicit seed; never seeded from time.
class Rng {
  public:
    explicit Rng(uint64_t seed) : s_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint32_t next() {
        s_ ^= s_ >> 12;
        s_ ^= s_ << 25;
        s_ ^= s_ >> 27;
        return static_cast<uint32_t>((s_ * 0x2545F4914F6CDD1Dull) >> 32);
    }
    // Uniform in [0, 1).
    float unit() { return static_cast<float>(next() >> 8) / 16777216.0f; }
    float range(float lo, float hi) { return lo + (hi - lo) * unit(); }
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<uint32_t>(n)); }

  private:
    uint64_t s_;
};

// Hash of integer lattice coordinates to [0, 1).
inline float hash01(int x, int y, uint32_t seed) {
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    h ^= h >> 16;
    return static_cast<float>(h & 0xFFFFFF) / 16777216.0f;
}

// Smooth value noise on a lattice that repeats every `period` cells, so a
// texture sampled over one period tiles seamlessly.
inline float value_noise(float x, float y, int period, uint32_t seed) {
    float fx = std::floor(x), fy = std::floor(y);
    int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    float tx = x - fx, ty = y - fy;
    tx = tx * tx * (3 - 2 * tx);
    ty = ty * ty * (3 - 2 * ty);
    auto wrap = [period](int v) { return ((v % period) + period) % period; };
    float a = hash01(wrap(ix), wrap(iy), seed), b = hash01(wrap(ix + 1), wrap(iy), seed);
    float c = hash01(wrap(ix), wrap(iy + 1), seed), d = hash01(wrap(ix + 1), wrap(iy + 1), seed);
    return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Fractal sum of tileable noise; u, v in [0, 1) cover one tile. Result in [0, 1].
inline float fractal(float u, float v, int base_period, int octaves, uint32_t seed) {
    float sum = 0, amp = 1, norm = 0;
    int period = base_period;
    for (int o = 0; o < octaves; o++) {
        sum += amp * value_noise(u * period, v * period, period, seed + 17u * o);
        norm += amp;
        amp *= 0.5f;
        period *= 2;
    }
    return sum / norm;
}

inline void put_u8(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v));
}
inline void put_u16(Bytes& b, int v) {
    b.push_back(static_cast<uint8_t>(v & 0xFF));
    b.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
}
inline void put_u32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b.push_back(static_cast<uint8_t>((v >> (8 * i)) & 0xFF));
}
inline void put_i32(Bytes& b, int32_t v) {
    put_u32(b, static_cast<uint32_t>(v));
}
void put_f32(Bytes& b, float v);
void put_f64(Bytes& b, double v);

// Writes bytes to `path`, creating its parent folders. Returns 1 on success, 0 on failure.
int write_file(const std::string& path, const Bytes& data);
int write_text(const std::string& path, const std::string& text);

} // namespace content
