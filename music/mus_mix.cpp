// Music engine mixer: voice allocation and stealing, per-pass pitch and gain
// computation with modulators, gain ramps, the end-of-voice fade and the
// resampling loops (integer step, linear and quadratic interpolation) that add
// signed 8-bit sample data into the 32-bit stereo mix buffer.
#include "music/mus_internal.h"

#include <algorithm>
#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace {

// Dividing by a frequency gives a period and dividing by a period gives a frequency.
// mus_voice_start and the period modulator both use it to convert between the two.
constexpr uint32_t kPeriodBase = 0xDA760000u; // 14317056 × 256
// Amount taken off each side's last output per frame by run_fade. For example, a last output of
// 450000 gives 350000, 250000, 150000, 50000 and then 0, so it fades in five frames.
constexpr int32_t kFadeStep = 100000;

// Indexes the first dimension of kRuns. mus_mix_pass picks it from the format bits, but forces
// kDirect for steps of 1.0 or more and for host voices.
enum LoopKind : int8_t { kDirect = 0, kLinear = 1, kQuadratic = 2 };

// Working copy of a voice's gain ramp, passed through the run loops. mus_mix_pass loads it from
// the voice and stores l and r back after the pass.
struct Gains {
    int32_t l, r;   // current
    int32_t il, ir; // ramp increments
    int32_t tl, tr; // targets
};

// Moves g by one increment but never past the target. For example, g 90, inc 7 and target 95 give
// 97, which is clamped to 95. With inc 0, g stays where it is.
inline int32_t clamp_toward(int32_t g, int32_t inc, int32_t target) {
    g += inc;
    if ((inc > 0 && g > target) || (inc < 0 && g < target)) g = target;
    return g;
}

// s0 is the sample at the position, s1 the one before it and s2 the one before that. f is the
// 16-bit fraction and the result is scaled by 65536. For linear with s1 10, s0 20 and f 32768:
// 655360 + 10 × 32768 = 983040, which is 15 × 65536. The quadratic form adds the slope s1 − s2 and
// half the curvature times f²; c × f fits 32 bits before the 64-bit square.
template <int Kind> inline int32_t interp_value(int32_t s0, int32_t s1, int32_t s2, int32_t f) {
    if constexpr (Kind == kLinear) {
        return s1 * 65536 + (s0 - s1) * f;
    } else {
        return s1 * 65536 + (s1 - s2) * f +
               static_cast<int32_t>((static_cast<int64_t>((s2 + s0 - 2 * s1) * f) * f) >> 17);
    }
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// Set only where the wide loops are compiled. run_direct and run_interp test it before calling
// them.
#define MUS_HAVE_AVX2_PATH 1
// Linear interpolation of n frames (n > 8) from the 16.16 position p, eight
// frames at a time. With a step below 1.0 the eight frames read at most nine
// consecutive bytes, so one 16-byte load and a byte shuffle give each frame
// the sample before its position and the one at it. (gain × value) >> 16 is
// computed exactly as gain × (value >> 16) + ((gain × (value & 0xFFFF)) >> 16).
// Leaves the last 1..8 frames to the caller and returns the frames done.
template <bool Store, bool Nearest = false>
__attribute__((target("avx2"))) int linear_avx2(const int8_t* d, uint64_t& p, uint32_t step,
                                                int32_t gl, int32_t gr, int32_t* out, int n) {
    // Lane k starts k steps past rel in 16.16, so one vector covers eight consecutive frames.
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i offs = _mm256_mullo_epi32(lanes, _mm256_set1_epi32(static_cast<int32_t>(step)));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    // In each 32-bit lane the control bytes are 0x00, 0x01, 0x80, 0x80. Adding idx + (idx << 8)
    // makes byte 0 select idx and byte 1 select idx + 1. The two 0x80 bytes select zero.
    const __m256i pick = _mm256_set1_epi32(static_cast<int32_t>(0x80800100u));
    const __m256i vgl = _mm256_set1_epi32(gl), vgr = _mm256_set1_epi32(gr);
    // The 16.16 position is split into a byte pointer and a fraction below 65536. This keeps rel +
    // 7 × step within 32 bits for steps below 1.0.
    const int8_t* base = d + (p >> 16);
    uint32_t rel = static_cast<uint32_t>(p & 0xFFFF);
    int i = 0;
    // n − i > 8 always leaves 1..8 frames. For example, n 17 runs blocks at 0 and 8 and leaves 1;
    // n 16 runs one block and leaves 8. The scalar loops therefore always write the final frame.
    for (; n - i > 8; i += 8) {
        const __m256i r = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(rel)), offs);
        // With rel below 65536 and a step below 1.0, every lane's idx is 0..7. Byte idx + 1
        // therefore stays inside the 16-byte window.
        const __m256i idx = _mm256_srli_epi32(r, 16);
        const __m256i f = _mm256_and_si256(r, low16);
        // Window byte k is base[k − 1], so the caller must keep pos ≥ 1. The byte shuffle works
        // within each 128-bit half, which is why the window is broadcast to both halves: lanes
        // 4..7 see the same bytes.
        const __m256i bytes = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(base - 1)));
        const __m256i ctrl =
            _mm256_add_epi32(_mm256_add_epi32(idx, _mm256_slli_epi32(idx, 8)), pick);
        const __m256i x = _mm256_shuffle_epi8(bytes, ctrl);
        // Byte 0 (base[idx − 1], the sample before) is sign-extended into s1. Byte 1 (base[idx],
        // the sample at the position) becomes s0.
        const __m256i s1 = _mm256_srai_epi32(_mm256_slli_epi32(x, 24), 24);
        const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 24);
        __m256i l, rr;
        if constexpr (Nearest) {
            // The sample at the position, as the integer loop reads it.
            l = _mm256_mullo_epi32(vgl, s0);
            rr = _mm256_mullo_epi32(vgr, s0);
        } else {
            // The same value as interp_value<kLinear>, lane by lane.
            const __m256i val = _mm256_add_epi32(_mm256_slli_epi32(s1, 16),
                                                 _mm256_mullo_epi32(_mm256_sub_epi32(s0, s1), f));
            // The gain product is split so it stays within 32 bits. mulhi_epu16 treats gains as
            // unsigned 16-bit halves, which is why run_interp only calls this path with both gains
            // below 0x10000.
            const __m256i vh = _mm256_srai_epi32(val, 16);
            const __m256i vl = _mm256_and_si256(val, low16);
            l = _mm256_add_epi32(_mm256_mullo_epi32(vgl, vh), _mm256_mulhi_epu16(vgl, vl));
            rr = _mm256_add_epi32(_mm256_mullo_epi32(vgr, vh), _mm256_mulhi_epu16(vgr, vl));
        }
        // unpacklo gives l0 r0 l1 r1 | l4 r4 l5 r5 and unpackhi gives l2 r2 l3 r3 | l6 r6 l7 r7.
        // The two permutes then put frames 0..3 in a and frames 4..7 in b as interleaved stereo
        // pairs.
        const __m256i lo = _mm256_unpacklo_epi32(l, rr);
        const __m256i hi = _mm256_unpackhi_epi32(l, rr);
        __m256i a = _mm256_permute2x128_si256(lo, hi, 0x20);
        __m256i b = _mm256_permute2x128_si256(lo, hi, 0x31);
        // Sixteen ints, which is eight stereo frames. The output is unaligned, so unaligned loads
        // and stores are used.
        __m256i* o = reinterpret_cast<__m256i*>(out + 2 * i);
        // When a voice stores rather than adds, the buffer is overwritten. This is why no clearing
        // pass is needed before the first voice.
        if constexpr (!Store) {
            a = _mm256_add_epi32(a, _mm256_loadu_si256(o));
            b = _mm256_add_epi32(b, _mm256_loadu_si256(o + 1));
        }
        _mm256_storeu_si256(o, a);
        _mm256_storeu_si256(o + 1, b);
        // Advances all eight frames at once. Only whole samples move base, so rel stays a 16-bit
        // fraction for the next block.
        rel += 8 * step;
        base += rel >> 16;
        rel &= 0xFFFF;
    }
    // Rebuilds the position relative to d so the caller can continue with pos and frac.
    p = (static_cast<uint64_t>(base - d) << 16) | rel;
    return i;
}

// Quadratic interpolation of n frames (n > 8), eight at a time, from a
// 16-byte window that starts two bytes before the position. The curvature
// term ((c × f) × f) >> 17 is computed exactly in 32-bit lanes: with
// u = c × f = uh × 65536 + ul, it equals (uh × f + ((ul × f) >> 16)) >> 1.
template <bool Store>
__attribute__((target("avx2"))) int quadratic_avx2(const int8_t* d, uint64_t& p, uint32_t step,
                                                   int32_t gl, int32_t gr, int32_t* out, int n) {
    const __m256i offs = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm256_set1_epi32(static_cast<int32_t>(step)));
    const __m256i low16 = _mm256_set1_epi32(0xFFFF);
    // Control bytes 0x00, 0x01, 0x02, 0x80 plus idx spread into three bytes select idx, idx + 1
    // and idx + 2 and zero the top byte. With the window at base − 2, these are s2, s1 and s0.
    const __m256i pick = _mm256_set1_epi32(static_cast<int32_t>(0x80020100u));
    const __m256i spread = _mm256_set1_epi32(0x010101);
    const __m256i vgl = _mm256_set1_epi32(gl), vgr = _mm256_set1_epi32(gr);
    // Reading from base − 2 relies on the two bytes before the position being sample data.
    // run_interp only reaches this path after its fresh phase.
    const int8_t* base = d + (p >> 16);
    uint32_t rel = static_cast<uint32_t>(p & 0xFFFF);
    int i = 0;
    for (; n - i > 8; i += 8) {
        const __m256i r = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(rel)), offs);
        const __m256i idx = _mm256_srli_epi32(r, 16);
        const __m256i f = _mm256_and_si256(r, low16);
        const __m256i bytes = _mm256_broadcastsi128_si256(
            _mm_loadu_si128(reinterpret_cast<const __m128i*>(base - 2)));
        const __m256i x =
            _mm256_shuffle_epi8(bytes, _mm256_add_epi32(_mm256_mullo_epi32(idx, spread), pick));
        const __m256i s2 = _mm256_srai_epi32(_mm256_slli_epi32(x, 24), 24);
        const __m256i s1 = _mm256_srai_epi32(_mm256_slli_epi32(x, 16), 24);
        const __m256i s0 = _mm256_srai_epi32(_mm256_slli_epi32(x, 8), 24);
        // Curvature s2 + s0 − 2 × s1 is at most 510 in magnitude, so u = c × f fits a 32-bit lane.
        const __m256i c = _mm256_sub_epi32(_mm256_add_epi32(s2, s0), _mm256_add_epi32(s1, s1));
        const __m256i u = _mm256_mullo_epi32(c, f);
        const __m256i uh = _mm256_srai_epi32(u, 16);
        const __m256i ul = _mm256_and_si256(u, low16);
        // ul and f are both below 65536 with zero high halves, so mulhi_epu16 returns exactly (ul
        // × f) >> 16.
        const __m256i q = _mm256_srai_epi32(
            _mm256_add_epi32(_mm256_mullo_epi32(uh, f), _mm256_mulhi_epu16(ul, f)), 1);
        // Matches interp_value<kQuadratic>: s1 × 65536, plus the slope term, plus the curvature
        // term q.
        const __m256i val =
            _mm256_add_epi32(_mm256_add_epi32(_mm256_slli_epi32(s1, 16),
                                              _mm256_mullo_epi32(_mm256_sub_epi32(s1, s2), f)),
                             q);
        const __m256i vh = _mm256_srai_epi32(val, 16);
        const __m256i vl = _mm256_and_si256(val, low16);
        // The same split gain multiply as the linear loop; it needs gains below 0x10000.
        const __m256i l =
            _mm256_add_epi32(_mm256_mullo_epi32(vgl, vh), _mm256_mulhi_epu16(vgl, vl));
        const __m256i rr =
            _mm256_add_epi32(_mm256_mullo_epi32(vgr, vh), _mm256_mulhi_epu16(vgr, vl));
        const __m256i lo = _mm256_unpacklo_epi32(l, rr);
        const __m256i hi = _mm256_unpackhi_epi32(l, rr);
        __m256i a = _mm256_permute2x128_si256(lo, hi, 0x20);
        __m256i b = _mm256_permute2x128_si256(lo, hi, 0x31);
        __m256i* o = reinterpret_cast<__m256i*>(out + 2 * i);
        if constexpr (!Store) {
            a = _mm256_add_epi32(a, _mm256_loadu_si256(o));
            b = _mm256_add_epi32(b, _mm256_loadu_si256(o + 1));
        }
        _mm256_storeu_si256(o, a);
        _mm256_storeu_si256(o + 1, b);
        rel += 8 * step;
        base += rel >> 16;
        rel &= 0xFFFF;
    }
    p = (static_cast<uint64_t>(base - d) << 16) | rel;
    return i;
}

// Integer loop for steps of 1.0 and more (below 256), eight frames at a time
// with a 32-bit gather whose low byte is the sample at each position. Leaves
// the last 1..8 frames to the caller and returns the frames done.
template <bool Store>
__attribute__((target("avx2"))) int direct_avx2(const int8_t* d, uint64_t& p, uint32_t step,
                                                int32_t gl, int32_t gr, int32_t* out, int n) {
    // run_direct only comes here with a step below 2^24, so rel + 7 × step fits 32 bits.
    const __m256i offs = _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7),
                                            _mm256_set1_epi32(static_cast<int32_t>(step)));
    const __m256i vgl = _mm256_set1_epi32(gl), vgr = _mm256_set1_epi32(gr);
    const int8_t* base = d + (p >> 16);
    uint32_t rel = static_cast<uint32_t>(p & 0xFFFF);
    int i = 0;
    for (; n - i > 8; i += 8) {
        const __m256i r = _mm256_add_epi32(_mm256_set1_epi32(static_cast<int32_t>(rel)), offs);
        const __m256i idx = _mm256_srli_epi32(r, 16);
        // Scale 1 makes each lane read 4 bytes starting at its sample byte. The three extra bytes
        // are why voices on unpadded host data never reach this path.
        const __m256i x = _mm256_i32gather_epi32(reinterpret_cast<const int*>(base), idx, 1);
        // Only the low byte is the sample; shifting it up and back sign-extends it.
        const __m256i smp = _mm256_srai_epi32(_mm256_slli_epi32(x, 24), 24);
        // No interpolation: the gain times the raw sample, as in the scalar integer loop.
        const __m256i l = _mm256_mullo_epi32(vgl, smp);
        const __m256i rr = _mm256_mullo_epi32(vgr, smp);
        const __m256i lo = _mm256_unpacklo_epi32(l, rr);
        const __m256i hi = _mm256_unpackhi_epi32(l, rr);
        __m256i a = _mm256_permute2x128_si256(lo, hi, 0x20);
        __m256i b = _mm256_permute2x128_si256(lo, hi, 0x31);
        __m256i* o = reinterpret_cast<__m256i*>(out + 2 * i);
        if constexpr (!Store) {
            a = _mm256_add_epi32(a, _mm256_loadu_si256(o));
            b = _mm256_add_epi32(b, _mm256_loadu_si256(o + 1));
        }
        _mm256_storeu_si256(o, a);
        _mm256_storeu_si256(o + 1, b);
        rel += 8 * step;
        base += rel >> 16;
        rel &= 0xFFFF;
    }
    p = (static_cast<uint64_t>(base - d) << 16) | rel;
    return i;
}

// Cleared through mus_mix_use_wide_loops; have_avx2 then reports false and only the scalar loops
// run.
bool g_wide_loops = true; // tests compare the wide loops with the plain ones

// The CPU query runs once, on the first call, and is cached in the static.
bool have_avx2() {
    static const bool yes = __builtin_cpu_supports("avx2");
    return yes && g_wide_loops;
}
#endif

// Integer loop: the sample at the position, advancing by the whole step.
template <bool Ramp, bool Store> void run_direct(MusVoice& v, int32_t* out, int n, Gains& g) {
    // The step is split into whole and fractional parts. pos and frac are local copies written
    // back at the end.
    const int8_t* d = v.data;
    uint32_t pos = v.pos, frac = v.frac;
    const uint32_t istep = v.step >> 16, fstep = v.step & 0xFFFF;
    int32_t gl = g.l, gr = g.r;
    // Holds the last sample read so last_l and last_r can be set after the loop.
    int32_t s = 0;
    int i = 0;
#ifdef MUS_HAVE_AVX2_PATH
    // Host data has no padding for the 32-bit gathers.
    if (!Ramp && n > 8 && v.step < (1u << 24) && !(v.flags & MUS_VOICE_HOST) && have_avx2()) {
        // pos and frac are joined into one 16.16 value for the wide loops.
        uint64_t p = (static_cast<uint64_t>(pos) << 16) | frac;
        // Below 1.0 eight frames fit in one 16-byte window (it starts one byte before).
        if (v.step < 0x10000 && pos >= 1)
            i = linear_avx2<Store, true>(d, p, v.step, gl, gr, out, n);
        else
            i = direct_avx2<Store>(d, p, v.step, gl, gr, out, n);
        // Skips the output and position past the frames the wide loop wrote; the scalar loop
        // finishes the remaining 1..8.
        out += 2 * i;
        pos = static_cast<uint32_t>(p >> 16);
        frac = static_cast<uint32_t>(p & 0xFFFF);
    }
#endif
    // While ramping, the gains move one increment before each frame is written.
    for (; i < n; i++) {
        if constexpr (Ramp) {
            gl = clamp_toward(gl, g.il, g.tl);
            gr = clamp_toward(gr, g.ir, g.tr);
        }
        s = d[pos];
        if constexpr (Store) {
            out[0] = gl * s;
            out[1] = gr * s;
        } else {
            out[0] += gl * s;
            out[1] += gr * s;
        }
        out += 2;
        // The fraction carry adds at most one extra sample. For example, step 0x18000 from frac
        // 0x8000: frac becomes 0x10000, so pos advances by 1 + 1 = 2 and frac becomes 0.
        frac += fstep;
        pos += istep + (frac >> 16);
        frac &= 0xFFFF;
    }
    v.pos = pos;
    v.frac = frac;
    g.l = gl;
    g.r = gr;
    // Only set when a frame was written. Because the wide loop always leaves frames to the scalar
    // loop, s is the pass's final sample, which run_fade starts from.
    if (n > 0) {
        v.last_l = gl * s;
        v.last_r = gr * s;
    }
}

// Interpolating loops for steps below 1.0: only the fraction advances, and
// each carry shifts the remembered samples (s2 <- s1 <- s0) and reads the next
// one. While the remembered samples may differ from the data before the
// position (a new voice, another loop kind, a loop wrap: v.fresh > 0) the
// loop keeps them in variables; once two carries have passed they equal the
// two bytes before the position, and the loop reads them from there, which
// needs no branch per frame.
template <int Kind, bool Ramp, bool Store>
void run_interp(MusVoice& v, int32_t* out, int n, Gains& g) {
    const int8_t* d = v.data;
    uint32_t pos = v.pos, frac = v.frac;
    // Only the fraction is used: mus_mix_pass sends steps of 1.0 or more to kDirect, so each frame
    // carries at most once.
    const uint32_t fstep = v.step & 0xFFFF;
    int32_t gl = g.l, gr = g.r;
    // Holds the last interpolated value for last_l and last_r.
    int32_t val = 0;
    int i = 0;
    // This path runs per frame while gains ramp or while the remembered samples may not match the
    // bytes before the position.
    if (Ramp || v.fresh > 0) {
        int32_t s0 = v.s0, s1 = v.s1, s2 = v.s2;
        int fresh = v.fresh;
        // Without a ramp the loop exits as soon as fresh reaches zero, and the rest of the frames
        // go to the faster part below.
        for (; i < n && (Ramp || fresh > 0); i++) {
            if constexpr (Ramp) {
                gl = clamp_toward(gl, g.il, g.tl);
                gr = clamp_toward(gr, g.ir, g.tr);
            }
            val = interp_value<Kind>(s0, s1, s2, static_cast<int32_t>(frac));
            // val is sample × 65536, so the shift leaves gain × sample, the same scale as
            // run_direct. For example, gain 256 and val 15 × 65536 give 3840.
            const int32_t l = static_cast<int32_t>((static_cast<int64_t>(gl) * val) >> 16);
            const int32_t r = static_cast<int32_t>((static_cast<int64_t>(gr) * val) >> 16);
            if constexpr (Store) {
                out[0] = l;
                out[1] = r;
            } else {
                out[0] += l;
                out[1] += r;
            }
            out += 2;
            frac += fstep;
            // A carry shifts the history and reads the new sample at pos.
            if (frac & 0x10000) {
                frac &= 0xFFFF;
                pos++;
                s2 = s1;
                s1 = s0;
                s0 = d[pos];
                if (fresh > 0) fresh--;
            }
        }
        v.s0 = s0;
        v.s1 = s1;
        v.s2 = s2;
        // fresh is saved so a later call resumes the countdown.
        v.fresh = static_cast<uint8_t>(fresh);
    }
    // From here the two bytes before the position are the history, so samples are read from d
    // directly.
    if (i < n) {
        uint64_t p = (static_cast<uint64_t>(pos) << 16) | frac;
        const uint64_t step = fstep;
#ifdef MUS_HAVE_AVX2_PATH
        // The wide loop multiplies the gains as unsigned 16-bit values.
        if (!Ramp && n - i > 8 && static_cast<uint32_t>(gl) < 0x10000 &&
            static_cast<uint32_t>(gr) < 0x10000 && have_avx2()) {
            const int done = Kind == kLinear
                                 ? linear_avx2<Store>(d, p, fstep, gl, gr, out, n - i)
                                 : quadratic_avx2<Store>(d, p, fstep, gl, gr, out, n - i);
            out += 2 * done;
            i += done;
        }
#endif
        // The scalar tail keeps everything in one 16.16 value. The step is below 1.0, so p never
        // skips a sample.
        for (; i < n; i++) {
            const uint32_t idx = static_cast<uint32_t>(p >> 16);
            const int32_t f = static_cast<int32_t>(p & 0xFFFF);
            const int32_t s0 = d[idx], s1 = d[idx - 1];
            // The linear form has no s2 term, so that byte is not read.
            const int32_t s2 = Kind == kLinear ? 0 : d[idx - 2];
            val = interp_value<Kind>(s0, s1, s2, f);
            const int32_t l = static_cast<int32_t>((static_cast<int64_t>(gl) * val) >> 16);
            const int32_t r = static_cast<int32_t>((static_cast<int64_t>(gr) * val) >> 16);
            if constexpr (Store) {
                out[0] = l;
                out[1] = r;
            } else {
                out[0] += l;
                out[1] += r;
            }
            out += 2;
            p += step;
        }
        pos = static_cast<uint32_t>(p >> 16);
        frac = static_cast<uint32_t>(p & 0xFFFF);
        // Reloads the history from the data so a later ramp or fresh run starts from the right
        // samples.
        v.s0 = d[pos];
        v.s1 = d[pos - 1];
        v.s2 = d[pos - 2];
    }
    v.pos = pos;
    v.frac = frac;
    g.l = gl;
    g.r = gr;
    // The last output is saved as the start of the fade if the voice ends.
    if (n > 0) {
        v.last_l = static_cast<int32_t>((static_cast<int64_t>(gl) * val) >> 16);
        v.last_r = static_cast<int32_t>((static_cast<int64_t>(gr) * val) >> 16);
    }
}

using RunFn = void (*)(MusVoice&, int32_t*, int, Gains&);

// [kind][ramp][store]
const RunFn kRuns[3][2][2] = {
    {{run_direct<false, false>, run_direct<false, true>},
     {run_direct<true, false>, run_direct<true, true>}},
    {{run_interp<kLinear, false, false>, run_interp<kLinear, false, true>},
     {run_interp<kLinear, true, false>, run_interp<kLinear, true, true>}},
    {{run_interp<kQuadratic, false, false>, run_interp<kQuadratic, false, true>},
     {run_interp<kQuadratic, true, false>, run_interp<kQuadratic, true, true>}},
};

// Frames of the end-of-voice fade; returns the frames written.
template <bool Store> int run_fade(MusVoice& v, int32_t* out, int n) {
    int32_t l = v.last_l, r = v.last_r;
    int i = 0;
    for (; i < n && (l != 0 || r != 0); i++) {
        l = l > kFadeStep ? l - kFadeStep : l < -kFadeStep ? l + kFadeStep : 0;
        r = r > kFadeStep ? r - kFadeStep : r < -kFadeStep ? r + kFadeStep : 0;
        if constexpr (Store) {
            out[0] = l;
            out[1] = r;
        } else {
            out[0] += l;
            out[1] += r;
        }
        out += 2;
    }
    v.last_l = l;
    v.last_r = r;
    return i;
}

// Called after each chunk. For example, with end 1000, loop_len 400 and pos 1003, the voice wraps
// to 600 + 3 = 603. The fraction is kept and fresh 2 makes the interpolating loop carry the
// pre-wrap history across the jump.
void wrap_or_end(MusVoice& v) {
    if (v.pos < v.end) return;
    if (v.flags & MUS_VOICE_LOOP) {
        uint32_t start = v.end - v.loop_len;
        v.pos = start + (v.pos - v.end) % v.loop_len;
        v.s0 = v.data[v.pos];
        v.fresh = 2;
    } else {
        // A non-looping voice that reaches its end is only marked here; mus_mix_pass then fades it
        // out.
        v.flags |= MUS_VOICE_ENDED;
    }
}

// Moves a voice that is not heard as if it had been mixed.
void advance_silently(MusVoice& v, int frames) {
    // The whole pass is added in one 16.16 step, with a wrap taken modulo the loop length. A
    // non-looping voice stops at its end with zero last output, so no fade follows. Gains are left
    // untouched.
    uint64_t p =
        ((static_cast<uint64_t>(v.pos) << 16) | v.frac) + static_cast<uint64_t>(v.step) * frames;
    uint64_t endp = static_cast<uint64_t>(v.end) << 16;
    if (p >= endp) {
        if (v.flags & MUS_VOICE_LOOP) {
            uint64_t loop = static_cast<uint64_t>(v.loop_len) << 16;
            p = endp - loop + (p - endp) % loop;
        } else {
            v.flags |= MUS_VOICE_ENDED;
            v.last_l = v.last_r = 0;
            p = endp;
        }
    }
    v.pos = static_cast<uint32_t>(p >> 16);
    v.frac = static_cast<uint32_t>(p & 0xFFFF);
}

int32_t clamp128(int32_t x) {
    return x < 0 ? 0 : x > 128 ? 128 : x;
}

// Computes the step and target gains of a voice for this pass. Returns 0 when
// the voice ended (pitch below 1 Hz).
int prepare_voice(MusEngine& E, MusVoice& v, int32_t& tl, int32_t& tr) {
    // Host voices skip the channel offsets, the song pitch range and the song volume chain.
    const bool host = (v.flags & MUS_VOICE_HOST) != 0;
    // e is compared with pitch_min and pitch_max below, so it uses their units.
    uint32_t e = v.base_freq;
    int32_t vol = v.voice_volume;
    int32_t pan = v.pan;
    int64_t g = 65536;
    const mus_song* song = E.song;
    // Only song voices on a valid channel take channel offsets and the channel volume.
    const MusChannel* ch = (!host && v.channel < MUS_CHANNELS) ? &E.channels[v.channel] : nullptr;
    if (ch) {
        if (ch->trem_offset) vol = clamp128(vol + ch->trem_offset);
        if (ch->panb_offset) pan = clamp128(pan + ch->panb_offset);
    }
    bool gain_mod = false;
    // Modulators apply in the order they were added. For example, a ratio after a frequency add
    // scales the sum.
    for (int i = 0; i < v.mod_count; i++) {
        const MusModulator& m = v.mods[i];
        switch (m.kind) {
        case MUS_MOD_FREQ_ADD:
            // The value is multiplied by 256 and added, with a floor of zero.
            e = static_cast<uint32_t>(std::max<int64_t>(0, int64_t(e) + int64_t(m.value) * 256));
            break;
        // The frequency is converted to a period, the value added and the period converted back.
        // For example, e 2097152 gives period 1747; adding 16 gives 1763, which converts back to e
        // 2078937, so a larger period means a lower pitch. The song mode decides how the period is
        // clamped or wrapped; a period of zero or below gives the largest frequency.
        case MUS_MOD_PERIOD_ADD:
            if (e != 0) {
                int64_t p = kPeriodBase / e;
                p += m.value;
                if (song && song->amiga_limits)
                    p = std::clamp<int64_t>(p, 1, 65535);
                else if (song && song->behaviour == 3)
                    p = std::max<int64_t>(p, 0);
                else
                    p &= 0xFFFF;
                e = p > 0 ? static_cast<uint32_t>(kPeriodBase / static_cast<uint64_t>(p))
                          : 0xFFFFFFFFu;
            }
            break;
        // The value is a 16.16 ratio; for example, 0x18000 scales e by 1.5. The result is capped
        // at 32 bits.
        case MUS_MOD_FREQ_RATIO:
            e = static_cast<uint32_t>(std::min<uint64_t>(
                (static_cast<uint64_t>(e) * static_cast<uint32_t>(m.value)) >> 16, 0xFFFFFFFFu));
            break;
        case MUS_MOD_VOLUME_ADD:
            vol = clamp128(vol + m.value);
            break;
        // Gains multiply together as 16.16 factors and are applied after panning.
        case MUS_MOD_GAIN:
            g = (g * m.value) >> 16;
            gain_mod = true;
            break;
        default:
            break;
        }
    }
    if (song && !host) e = std::clamp(e, song->pitch_min, song->pitch_max);
    if (e < 256) return 0;
    // For example, e 44100 × 256 at rate 44100 gives 65536, a step of 1.0. The floor of 1 keeps
    // mus_mix_pass from dividing by zero.
    uint64_t step = (static_cast<uint64_t>(e) << 8) / E.rate;
    v.step = static_cast<uint32_t>(std::clamp<uint64_t>(step, 1, 0x7FFFFFFF));

    int64_t right, left;
    if (host) {
        // For example, vol 128 gives T 32768; pan 64 puts 16384 on each side.
        int64_t T = static_cast<int64_t>(vol) * 256;
        right = (T * pan) >> 7;
        left = T - right;
    } else {
        // With inst_gain, master, song and channel volume all 128, T is 2^28 >> 13 = 32768.
        // E.volume 65536 and vol 128 then leave it at 32768.
        int64_t T = static_cast<int64_t>(v.inst_gain) * E.seq.master_volume;
        T = T * E.seq.song_volume;
        T = (T * (ch ? ch->chan_volume : 128)) >> 13;
        T = (T * 128) >> 7;
        T = (T * E.volume) >> 16;
        T = (T * vol) >> 7;
        if (song && song->stereo) {
            // Pan 64 gives x = 0x200000, so right is half of T. x is clamped to 0..0x400000, so
            // right never exceeds T and left never drops below zero.
            int64_t x = static_cast<int64_t>(pan - 64) * 128 * E.pan_width + 0x200000;
            x = std::clamp<int64_t>(x, 0, 0x400000);
            right = (T * x) >> 22;
        } else {
            right = (T * 0x200000) >> 22;
        }
        // left is T − right, so the two sides always sum to T before balance.
        left = T - right;
    }
    // Balance 128 changes nothing. At 256, right doubles and left becomes zero; at 0, the reverse.
    if (E.balance != 128) {
        right = (right * E.balance) >> 7;
        left = (left * (256 - E.balance)) >> 7;
    }
    if (gain_mod) {
        right = (right * g) >> 16;
        left = (left * g) >> 16;
    }
    tl = static_cast<int32_t>(std::clamp<int64_t>(left, -0x1000000, 0x1000000));
    tr = static_cast<int32_t>(std::clamp<int64_t>(right, -0x1000000, 0x1000000));
    return 1;
}

void setup_ramp(MusEngine& E, MusVoice& v, int32_t tl, int32_t tr) {
    // A voice's first gains are set directly, with no ramp.
    if (!v.has_gains) {
        v.gain_l = v.target_l = tl;
        v.gain_r = v.target_r = tr;
        v.has_gains = 1;
        v.ramping = 0;
        return;
    }
    // If the targets are unchanged, a running ramp continues unchanged.
    if (tl == v.target_l && tr == v.target_r) return;
    v.target_l = tl;
    v.target_r = tr;
    // For example, rate 44100 gives a 60-frame ramp. Rates below 735 give 1 frame.
    int32_t frames = std::max(1, E.rate / 735);
    auto inc = [&](int32_t cur, int32_t target) {
        // Division truncates, so a small change gets at least ±1 and still moves. For example, 0
        // to 30 over 60 frames uses 1 per frame.
        int32_t i = (target - cur) / frames;
        if (i == 0 && target != cur) i = target > cur ? 1 : -1;
        return i;
    };
    v.inc_l = inc(v.gain_l, tl);
    v.inc_r = inc(v.gain_r, tr);
    v.ramping = (v.gain_l != tl || v.gain_r != tr) ? 1 : 0;
}

// Frames until both gains reach their targets.
int ramp_frames(const MusVoice& v) {
    // The ceiling of distance over increment. For example, distance 6010 with increment 100 needs
    // 61 frames, because clamp_toward stops at the target. The longer side wins.
    auto need = [](int32_t cur, int32_t inc, int32_t target) -> int64_t {
        if (cur == target || inc == 0) return 0;
        int64_t d = std::abs(static_cast<int64_t>(target) - cur);
        int64_t a = std::abs(static_cast<int64_t>(inc));
        return (d + a - 1) / a;
    };
    int64_t n = std::max(need(v.gain_l, v.inc_l, v.target_l), need(v.gain_r, v.inc_r, v.target_r));
    return static_cast<int>(std::min<int64_t>(n, 1 << 30));
}

} // namespace

// Indexed by note 0..127. Entry 60 is 65536, so mus_note_frequency gives c4speed × 256 for that
// note, and every twelve entries the value doubles.
const uint32_t mus_note_table[128] = {
    2048,    2170,    2299,    2435,    2580,    2734,    2896,    3069,    3251,    3444,
    3649,    3866,    4096,    4340,    4598,    4871,    5161,    5468,    5793,    6137,
    6502,    6889,    7298,    7732,    8192,    8679,    9195,    9742,    10321,   10935,
    11585,   12274,   13004,   13777,   14596,   15464,   16384,   17358,   18390,   19484,
    20643,   21870,   23170,   24548,   26008,   27554,   29193,   30929,   32768,   34716,
    36781,   38968,   41285,   43740,   46341,   49097,   52016,   55109,   58386,   61858,
    65536,   69433,   73562,   77936,   82570,   87480,   92682,   98193,   104032,  110218,
    116772,  123715,  131072,  138866,  147123,  155872,  165140,  174960,  185364,  196386,
    208064,  220436,  233544,  247431,  262144,  277732,  294247,  311744,  330281,  349920,
    370728,  392772,  416128,  440872,  467088,  494862,  524288,  555464,  588493,  623487,
    660561,  699841,  741455,  785544,  832255,  881744,  934175,  989724,  1048576, 1110928,
    1176987, 1246974, 1321123, 1399681, 1482910, 1571089, 1664511, 1763488, 1868350, 1979448,
    2097152, 2221855, 2353974, 2493948, 2642246, 2799362, 2965821, 3142178,
};

// Returns the previous setting. Without the wide loops it always returns 0 and changes nothing.
int mus_mix_use_wide_loops(int on) {
#ifdef MUS_HAVE_AVX2_PATH
    const int old = g_wide_loops ? 1 : 0;
    g_wide_loops = on != 0;
    return old;
#else
    (void)on;
    return 0;
#endif
}

// Notes are clamped to 0..127. For example, c4speed 8000 at note 60 gives 2048000.
uint32_t mus_note_frequency(uint32_t c4speed, int note) {
    if (note < 0) note = 0;
    if (note > 127) note = 127;
    uint64_t f = (static_cast<uint64_t>(c4speed) * mus_note_table[note]) >> 8;
    return static_cast<uint32_t>(std::min<uint64_t>(f, 0xFFFFFFFFu));
}

void mus_voice_free(MusVoice* v) {
    if (!v) return;
    MusEngine& E = mus_engine();
    // The channel link is cleared only if it still points at this voice, since a newer voice may
    // own the channel.
    if (!(v->flags & MUS_VOICE_HOST) && v->channel < MUS_CHANNELS && E.channels &&
        E.channels[v->channel].voice == v)
        E.channels[v->channel].voice = nullptr;
    v->flags = MUS_VOICE_FREE;
    // Zero gains and has_gains 0 make the next use start without a ramp. loop_kind −1 makes
    // mus_mix_pass reset the sample history.
    v->gain_l = v->gain_r = v->target_l = v->target_r = v->inc_l = v->inc_r = 0;
    v->has_gains = v->ramping = 0;
    v->last_l = v->last_r = 0;
    v->mod_count = 0;
    v->loop_kind = -1;
}

void mus_voice_end(MusVoice* v) {
    if (!v || (v->flags & MUS_VOICE_FREE)) return;
    v->flags |= MUS_VOICE_ENDED;
    // A voice with nonzero last output stays allocated so mus_mix_pass can fade it out.
    if (v->last_l == 0 && v->last_r == 0) mus_voice_free(v);
}

void mus_voice_add_mod(MusVoice* v, uint8_t kind, int32_t value) {
    // Modulators beyond MUS_MAX_MODULATORS are dropped silently.
    if (!v || v->mod_count >= MUS_MAX_MODULATORS) return;
    v->mods[v->mod_count++] = {kind, value};
}

void mus_voice_set_volume(MusVoice* v, int note_volume) {
    if (!v) return;
    MusEngine& E = mus_engine();
    note_volume = std::clamp(note_volume, 0, 128);
    v->note_volume = static_cast<uint8_t>(note_volume);
    // For example, global volume 64 and note volume 128 give a voice volume of 64.
    v->voice_volume = static_cast<uint8_t>(E.seq.global_volume * note_volume / 128);
}

MusVoice* mus_voice_alloc() {
    MusEngine& E = mus_engine();
    if (E.voice_count <= 0) return nullptr;
    MusVoice* v = nullptr;
    // Free voices are taken first, then ended ones, which cuts their fade short.
    for (int i = 0; i < E.voice_count && !v; i++)
        if (E.voices[i].flags & MUS_VOICE_FREE) v = &E.voices[i];
    for (int i = 0; i < E.voice_count && !v; i++)
        if (E.voices[i].flags & MUS_VOICE_ENDED) v = &E.voices[i];
    if (!v) {
        // Steal the quietest voice: smallest channel volume × voice volume × gain.
        int64_t best = -1;
        // Any voice may be stolen, including host voices, which count as channel volume 128. Ties
        // keep the earliest voice.
        for (int i = 0; i < E.voice_count; i++) {
            MusVoice& c = E.voices[i];
            int cv = (!(c.flags & MUS_VOICE_HOST) && c.channel < MUS_CHANNELS)
                         ? E.channels[c.channel].chan_volume
                         : 128;
            int64_t prod = static_cast<int64_t>(cv) * c.voice_volume * c.inst_gain;
            if (best < 0 || prod < best) {
                best = prod;
                v = &c;
            }
        }
    }
    // The chosen voice is reset and unlinked from its old channel.
    mus_voice_free(v);
    return v;
}

MusVoice* mus_voice_start(int channel, const mus_instrument* ins, int note, int note_volume,
                          int pan) {
    MusEngine& E = mus_engine();
    // Missing or empty instruments get no voice.
    if (!ins || !ins->data || ins->length == 0) return nullptr;
    MusVoice* v = mus_voice_alloc();
    if (!v) return nullptr;
    v->flags = ins->looped ? MUS_VOICE_LOOP : 0;
    v->channel = static_cast<uint8_t>(channel);
    v->data = ins->data;
    v->instrument = ins;
    v->pos = 0;
    v->frac = 0;
    // For example, a loop from 100 to 500 plays to 500 and wraps back 400 to 100.
    v->end = ins->looped ? ins->loop_end : ins->length;
    v->loop_len = ins->looped ? ins->loop_end - ins->loop_start : 0;
    v->note = static_cast<uint8_t>(note);
    v->base_freq = mus_note_frequency(ins->c4speed, note);
    v->period = v->base_freq ? kPeriodBase / v->base_freq : 0;
    v->step = 0;
    v->inst_gain = 128;
    mus_voice_set_volume(v, note_volume);
    v->pan = static_cast<uint8_t>(std::clamp(pan, 0, 128));
    // Replaces the channel's link without ending the voice it pointed to before.
    if (channel < MUS_CHANNELS) E.channels[channel].voice = v;
    return v;
}

int mus_mix_pass(int frames, int song_voices) {
    MusEngine& E = mus_engine();
    int32_t* mix = E.mix;
    bool wrote = false;
    // Format bits 2..3 choose the loop kind: 1 linear, 2 quadratic, anything else integer.
    const int setting = (E.format >> 2) & 3;
    const int kind = setting == 1 ? kLinear : setting == 2 ? kQuadratic : kDirect;
    for (int vi = 0; vi < E.voice_count; vi++) {
        MusVoice& v = E.voices[vi];
        if (v.flags & MUS_VOICE_FREE) continue;
        const bool host = (v.flags & MUS_VOICE_HOST) != 0;
        // With song_voices 0, song voices are skipped and keep their position.
        if (!host && !song_voices) continue;
        // The first voice written into the empty buffer stores instead of adding.
        const bool store = !wrote;
        int done = 0;
        if (!(v.flags & MUS_VOICE_ENDED)) {
            int32_t tl, tr;
            // Host voices flagged MUS_VOICE_FORMAT and voices without data are freed without
            // output.
            if ((host && (v.flags & MUS_VOICE_FORMAT)) || !v.data) {
                mus_voice_free(&v);
                continue;
            }
            if (!prepare_voice(E, v, tl, tr)) {
                v.flags |= MUS_VOICE_ENDED;
            } else if (!host && v.channel < MUS_CHANNELS && E.channels[v.channel].off) {
                advance_silently(v, frames);
                if (v.flags & MUS_VOICE_ENDED) mus_voice_free(&v);
                continue;
            } else {
                setup_ramp(E, v, tl, tr);
                // Host data carries no padding: host voices use the integer loop only.
                const int k = (v.step >= 0x10000 || host) ? kDirect : kind;
                // A change of loop kind seeds all three history samples with the sample at the
                // position and restarts the fresh count.
                if (k != v.loop_kind) {
                    v.s0 = v.s1 = v.s2 = v.data[v.pos];
                    v.fresh = 2;
                    v.loop_kind = static_cast<int8_t>(k);
                }
                Gains g{v.gain_l, v.gain_r, v.inc_l, v.inc_r, v.target_l, v.target_r};
                int ramp_left = v.ramping ? ramp_frames(v) : 0;
                while (done < frames) {
                    // Distance to the end in 16.16, and the frames needed to reach it, rounded up.
                    // For example, 10 samples left with frac 0 and step 0x8000 take 20 frames.
                    uint64_t dist = (static_cast<uint64_t>(v.end - v.pos) << 16) - v.frac;
                    uint64_t to_end = (dist + v.step - 1) / v.step;
                    int n = static_cast<int>(
                        std::min<uint64_t>(static_cast<uint64_t>(frames - done), to_end));
                    int32_t* out = mix + 2 * done;
                    // The ramping loop covers the first part of the chunk; once the ramp is done
                    // the gains snap to their targets.
                    if (ramp_left > 0) {
                        int r = std::min(n, ramp_left);
                        kRuns[k][1][store](v, out, r, g);
                        ramp_left -= r;
                        done += r;
                        n -= r;
                        out += 2 * r;
                        if (ramp_left == 0) {
                            g.l = g.tl;
                            g.r = g.tr;
                            v.ramping = 0;
                        }
                    }
                    if (n > 0) {
                        kRuns[k][0][store](v, out, n, g);
                        done += n;
                    }
                    // Checked after every chunk, so a short loop can wrap several times in one
                    // pass.
                    wrap_or_end(v);
                    if (v.flags & MUS_VOICE_ENDED) break;
                }
                v.gain_l = g.l;
                v.gain_r = g.r;
            }
        }
        // covered counts frames this voice wrote, including the fade.
        int covered = done;
        if (v.flags & MUS_VOICE_ENDED) {
            // Ended: its last output fades toward zero over the rest of the pass.
            if (done < frames)
                covered += store ? run_fade<true>(v, mix + 2 * done, frames - done)
                                 : run_fade<false>(v, mix + 2 * done, frames - done);
            // A voice is freed once its fade has reached zero on both sides.
            if (v.last_l == 0 && v.last_r == 0) mus_voice_free(&v);
        }
        // The storing voice zeros whatever it did not cover, so later voices add onto defined
        // values. A voice that covered nothing leaves the next voice to store.
        if (store && covered > 0) {
            if (covered < frames)
                std::memset(mix + 2 * covered, 0, sizeof(int32_t) * 2 * (frames - covered));
            wrote = true;
        }
    }
    // If no voice wrote anything, the pass is silence.
    if (!wrote) std::memset(mix, 0, sizeof(int32_t) * 2 * frames);
    return wrote ? 1 : 0;
}
