// Sound effect synthesis. Each effect is a short score of voices: an
// oscillator (sine, square, saw or noise) whose pitch follows a sweep, shaped
// by an attack-decay envelope and optionally a one-pole filter; voices are
// summed and the sum normalised. Everything is deterministic: noise comes from
// a seeded generator.
#include "tools/content/sound/effects.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Noise ignores phase and frequency. The other four shapes are functions of the phase fraction.
enum class Wave { Sine, Square, Saw, Noise, Triangle };

// Times are seconds from the start of the effect. The defaults describe a 0.1 s steady 440 Hz
// sine.
struct Voice {
    Wave wave = Wave::Sine;
    double start = 0;     // seconds
    double length = 0.1;  // seconds
    double f0 = 440;      // start frequency
    // The frequency runs f0·(f1/f0)^u over the voice, so f0 must be nonzero. Equal values give a
    // steady pitch.
    double f1 = 440;      // end frequency (exponential sweep)
    double attack = 0.005;
    // After the attack the level is exp(−decay·t). For example, decay 20 halves the level in about
    // 35 ms, and 0 sustains it.
    double decay = 8;     // exponential decay per second after the attack
    double amp = 1;
    double vibrato = 0;   // vibrato depth as a frequency ratio
    double vib_rate = 6;  // Hz
    double tremolo = 0;   // amplitude modulation depth 0..1
    double trem_rate = 0; // Hz
    double lowpass = 0;   // one-pole low-pass cut-off in Hz (0: none)
    double highpass = 0;  // one-pole high-pass cut-off in Hz (0: none)
};

// Renders the voices into `seconds` of sound, normalised to `peak` of full scale.
std::vector<int16_t> render(const std::vector<Voice>& voices, double seconds, uint64_t seed,
                            double peak = 0.8) {
    // The length truncates to whole samples: 0.14 s gives 3087.
    const size_t n = static_cast<size_t>(seconds * kEffectRate);
    std::vector<double> out(n, 0.0);
    // One generator serves every voice. Reordering or adding noise voices therefore changes the
    // noise each one draws, while each effect's own seed keeps its output repeatable.
    Rng rng(seed);
    for (const Voice& v : voices) {
        double phase = 0, lp = 0, hp_in = 0, hp = 0;
        // Start and length also truncate. The loop stops at n, so a voice running past the
        // effect's end is cut there.
        const size_t first = static_cast<size_t>(v.start * kEffectRate);
        const size_t count = static_cast<size_t>(v.length * kEffectRate);
        // A coefficient of 1 makes the low-pass step a plain copy of the input. At 1400 Hz it is 1
        // − exp(−2π·1400/22050), about 0.33.
        const double a_lp = v.lowpass > 0 ? 1 - std::exp(-2 * kPi * v.lowpass / kEffectRate) : 1;
        const double a_hp = v.highpass > 0 ? std::exp(-2 * kPi * v.highpass / kEffectRate) : 0;
        for (size_t i = 0; i < count && first + i < n; i++) {
            const double t = static_cast<double>(i) / kEffectRate;
            const double u = v.length > 0 ? t / v.length : 0;
            // u runs from 0 to 1. In the jump, a 200→620 Hz sweep is at 200·3.1^0.5, about 352 Hz,
            // halfway through.
            double f = v.f0 * std::pow(v.f1 / v.f0, u);
            if (v.vibrato > 0) f *= 1 + v.vibrato * std::sin(2 * kPi * v.vib_rate * t);
            // Accumulating cycles, rather than computing f·t, keeps the wave continuous while the
            // pitch sweeps. The floor keeps the phase in [0,1).
            phase += f / kEffectRate;
            phase -= std::floor(phase);
            double s = 0;
            switch (v.wave) {
            case Wave::Sine: s = std::sin(2 * kPi * phase); break;
            case Wave::Square: s = phase < 0.5 ? 1 : -1; break;
            case Wave::Saw: s = 2 * phase - 1; break;
            // The triangle rises from −1 at phase 0 to +1 at 0.5, then falls back.
            case Wave::Triangle: s = phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase; break;
            case Wave::Noise: s = rng.range(-1.0f, 1.0f); break;
            }
            // Every wave passes through here. With a_lp of 1 the sample is unchanged.
            lp += a_lp * (s - lp);
            s = lp;
            if (v.highpass > 0) {
                // One-pole high-pass: y = a·(y_prev + x − x_prev), applied after the low-pass.
                hp = a_hp * (hp + s - hp_in);
                hp_in = s;
                s = hp;
            }
            // The level ramps linearly from 0 to 1 during the attack, then decays exponentially.
            double env = t < v.attack ? t / v.attack : std::exp(-v.decay * (t - v.attack));
            // A short fade at the voice's end avoids a click.
            const double tail = v.length - t;
            // In the last 4 ms the envelope ramps to zero. With 2 ms left it is halved.
            if (tail < 0.004) env *= std::max(0.0, tail / 0.004);
            // Tremolo swings the level between 1 and 1 − depth. The bee's 0.5 at 31 Hz varies
            // between full and half level.
            if (v.tremolo > 0) env *= 1 - v.tremolo * 0.5 * (1 + std::sin(2 * kPi * v.trem_rate * t));
            out[first + i] += v.amp * env * s;
        }
    }
    double max = 0;
    for (double s : out)
        max = std::max(max, std::fabs(s));
    std::vector<int16_t> pcm(n);
    // The loudest sample lands at peak·32767, e.g. 26214 for the default 0.8. The voices' amp
    // values therefore only set their balance. Silence gives a scale of 0 and all-zero output.
    const double scale = max > 0 ? peak * 32767 / max : 0;
    for (size_t i = 0; i < n; i++)
        pcm[i] = static_cast<int16_t>(std::lround(out[i] * scale));
    return pcm;
}

Voice tone(Wave w, double start, double length, double f0, double f1, double decay, double amp = 1) {
    Voice v;
    v.wave = w;
    v.start = start;
    v.length = length;
    v.f0 = f0;
    v.f1 = f1;
    v.decay = decay;
    v.amp = amp;
    return v;
}

// A struck bell: inharmonic sine partials that die away at different speeds.
void bell(std::vector<Voice>& vs, double start, double f, double length, double amp = 1) {
    // Partials sit at fixed ratios of f. The higher ones start quieter and decay faster, so the
    // tone thins as it rings.
    const double ratios[] = {1.0, 2.0, 2.76, 5.40, 8.93};
    const double decays[] = {3, 4, 5, 8, 12};
    const double amps[] = {1.0, 0.5, 0.45, 0.25, 0.12};
    for (int i = 0; i < 5; i++)
        vs.push_back(tone(Wave::Sine, start, length, f * ratios[i], f * ratios[i], decays[i],
                          amp * amps[i]));
}

// A voiced cry: a buzzing saw through a low-pass (the mouth), with vibrato.
Voice cry(double start, double length, double f0, double f1, double decay, double vibrato) {
    Voice v = tone(Wave::Saw, start, length, f0, f1, decay);
    v.attack = 0.02;
    v.vibrato = vibrato;
    v.vib_rate = 7;
    v.lowpass = 1400;
    return v;
}

Voice noise(double start, double length, double decay, double lowpass, double highpass,
            double amp = 1) {
    // Frequency 1 is irrelevant to noise. Equal ends keep the sweep formula finite.
    Voice v = tone(Wave::Noise, start, length, 1, 1, decay, amp);
    v.attack = 0.002;
    v.lowpass = lowpass;
    v.highpass = highpass;
    return v;
}

// Each effect passes its own seed to render, so no two effects share a noise sequence.
std::vector<int16_t> menu_enter() {
    return render({tone(Wave::Square, 0, 0.05, 880, 880, 20, 0.5),
                   tone(Wave::Square, 0.05, 0.08, 1320, 1320, 18, 0.5)},
                  0.14, 1, 0.6);
}
std::vector<int16_t> menu_move() {
    return render({tone(Wave::Sine, 0, 0.03, 1800, 1400, 60), noise(0, 0.01, 300, 6000, 1500, 0.4)},
                  0.04, 2, 0.5);
}
std::vector<int16_t> menu_escape() {
    return render({tone(Wave::Square, 0, 0.06, 660, 660, 20, 0.5),
                   tone(Wave::Square, 0.06, 0.1, 440, 440, 16, 0.5)},
                  0.17, 3, 0.6);
}
std::vector<int16_t> game_start() {
    std::vector<Voice> vs;
    const double notes[] = {523.25, 659.25, 783.99, 1046.5};
    for (int i = 0; i < 4; i++) {
        // Notes start 0.12 s apart. The fourth lasts 0.5 s with a slower decay, ending at 0.86 s,
        // inside the 0.9 s render.
        Voice v = tone(Wave::Triangle, 0.12 * i, i == 3 ? 0.5 : 0.14, notes[i], notes[i], i == 3 ? 4 : 10);
        vs.push_back(v);
    }
    return render(vs, 0.9, 4);
}
std::vector<int16_t> player_suffer() {
    return render({cry(0, 0.38, 420, 260, 5, 0.04), noise(0, 0.05, 40, 3000, 300, 0.3)}, 0.4, 5);
}
std::vector<int16_t> player_die() {
    Voice groan = cry(0, 1.2, 360, 80, 2.2, 0.06);
    groan.vib_rate = 5;
    return render({groan, noise(0.05, 0.3, 8, 800, 60, 0.4)}, 1.25, 6);
}
std::vector<int16_t> player_jump() {
    Voice v = tone(Wave::Square, 0, 0.2, 200, 620, 6);
    v.lowpass = 3000;
    return render({v, noise(0, 0.04, 60, 2500, 200, 0.3)}, 0.22, 7, 0.6);
}
std::vector<int16_t> monster_scream() {
    Voice v = cry(0, 0.75, 720, 480, 2.5, 0.08);
    v.vib_rate = 23; // a rough, throaty wobble
    v.lowpass = 2600;
    // Two detuned cries over filtered noise. The first has a fast 23 Hz vibrato and a brighter
    // low-pass.
    return render({v, cry(0, 0.75, 1090, 700, 3, 0.05), noise(0, 0.7, 3, 4000, 800, 0.35)}, 0.8, 8);
}
std::vector<int16_t> monster_fight() {
    std::vector<Voice> vs;
    const double hits[] = {0, 0.13, 0.21, 0.36, 0.47};
    for (int i = 0; i < 5; i++) {
        // Each hit pairs a noise burst, whose low-pass rises 400 Hz per hit, with a sine thump
        // that starts 10 Hz lower each time and falls to 60 Hz.
        vs.push_back(noise(hits[i], 0.1, 30, 1800 + 400 * i, 100, 0.8));
        vs.push_back(tone(Wave::Sine, hits[i], 0.12, 140 - 10 * i, 60, 25, 0.9));
    }
    vs.push_back(cry(0.05, 0.45, 300, 220, 4, 0.12));
    return render(vs, 0.62, 9);
}
std::vector<int16_t> bee() {
    Voice v = tone(Wave::Saw, 0, 1.0, 215, 230, 0);
    v.attack = 0.05;
    v.vibrato = 0.03;
    v.vib_rate = 9;
    v.tremolo = 0.5;
    v.trem_rate = 31; // the wings
    v.lowpass = 2200;
    // The copy keeps every setting of v but sits near double the pitch at 0.4 of its level.
    Voice h = v;
    h.f0 = 431;
    h.f1 = 459;
    h.amp = 0.4;
    return render({v, h}, 1.0, 10, 0.7);
}
std::vector<int16_t> get_key() {
    std::vector<Voice> vs;
    bell(vs, 0, 1318.5, 0.8);
    bell(vs, 0.09, 1975.5, 0.7, 0.7);
    return render(vs, 0.8, 11);
}
std::vector<int16_t> help() {
    std::vector<Voice> vs;
    const double notes[] = {783.99, 659.25, 880.0};
    for (int i = 0; i < 3; i++)
        bell(vs, 0.16 * i, notes[i], 0.6 - 0.1 * i, 0.6);
    return render(vs, 0.8, 12, 0.7);
}
std::vector<int16_t> plant() {
    // The snap of the jaws: a sharp click, a woody knock, a short rustle.
    return render({noise(0, 0.02, 200, 9000, 2000, 1.0), tone(Wave::Sine, 0.005, 0.12, 320, 120, 30, 0.9),
                   noise(0.03, 0.2, 15, 2500, 400, 0.25)},
                  0.25, 13);
}
std::vector<int16_t> cactus() {
    std::vector<Voice> vs;
    // This generator only places and weights the crackles. render draws the noise from its own
    // generator.
    Rng rng(14);
    for (int i = 0; i < 14; i++) // prickly crackles
        vs.push_back(noise(0.025 * i + rng.range(0, 0.01f), 0.012, 250, 10000, 3500, rng.range(0.4f, 1.0f)));
    vs.push_back(cry(0, 0.25, 600, 700, 8, 0.02)); // a short "ouch"
    return render(vs, 0.4, 14);
}
std::vector<int16_t> level_done() {
    std::vector<Voice> vs;
    const double lead[] = {523.25, 523.25, 659.25, 783.99, 1046.5};
    const double at[] = {0, 0.15, 0.3, 0.45, 0.7};
    for (int i = 0; i < 5; i++) {
        Voice v = tone(Wave::Square, at[i], i == 4 ? 0.9 : 0.16, lead[i], lead[i], i == 4 ? 1.5 : 6, 0.5);
        v.lowpass = 2500;
        vs.push_back(v);
    }
    // The last chord under the long note.
    for (double f : {261.63, 329.63, 392.0})
        vs.push_back(tone(Wave::Triangle, 0.7, 0.9, f, f, 1.5, 0.5));
    // 1.6 s covers the chord, which starts at 0.7 s and lasts 0.9 s.
    return render(vs, 1.6, 15);
}
std::vector<int16_t> get_all() {
    std::vector<Voice> vs;
    const double notes[] = {1046.5, 1318.5, 1568.0, 2093.0, 2637.0};
    for (int i = 0; i < 5; i++)
        bell(vs, 0.1 * i, notes[i], 0.7, 0.6);
    return render(vs, 1.2, 16);
}
std::vector<int16_t> get_energy() {
    Voice v = tone(Wave::Sine, 0, 0.5, 300, 1500, 3);
    v.vibrato = 0.02;
    v.vib_rate = 18; // shimmer
    Voice w = tone(Wave::Triangle, 0.05, 0.45, 600, 3000, 4, 0.4);
    return render({v, w}, 0.55, 17);
}

} // namespace

namespace {
// Appends a four-letter chunk tag. (Byte by byte: GCC 12 at -O3 warns falsely
// about inserting an initializer list into an empty vector.)
void put_tag(Bytes& b, const char* tag) {
    // Exactly four characters are read, so every tag must be at least four long.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<unsigned char>(tag[i]));
}
} // namespace

// The header is 44 bytes. The RIFF size is 36 plus the data bytes, which is the file length minus
// 8. Next come the chunk size 16, PCM format 1, one channel, the rate, a byte rate of rate·2,
// block alignment 2 and 16 bits. For 3087 samples, data is 6174 and the RIFF size 6210.
Bytes wav_encode(const std::vector<int16_t>& samples, int rate) {
    Bytes b;
    const uint32_t data = static_cast<uint32_t>(samples.size() * 2);
    put_tag(b, "RIFF");
    put_u32(b, 36 + data);
    put_tag(b, "WAVE");
    put_tag(b, "fmt ");
    put_u32(b, 16);
    put_u16(b, 1);
    put_u16(b, 1);
    put_u32(b, static_cast<uint32_t>(rate));
    put_u32(b, static_cast<uint32_t>(rate * 2));
    put_u16(b, 2);
    put_u16(b, 16);
    put_tag(b, "data");
    put_u32(b, data);
    for (int16_t s : samples)
        put_u16(b, static_cast<uint16_t>(s));
    return b;
}

// All seventeen effects are synthesised on every call. The paths use backslashes.
std::vector<EffectFile> make_effects() {
    return {
        {"snd\\menuentr.wav", menu_enter()},   {"snd\\menumove.wav", menu_move()},
        {"snd\\menuesc.wav", menu_escape()},   {"snd\\gamestar.wav", game_start()},
        {"snd\\p_suffer.wav", player_suffer()}, {"snd\\p_die.wav", player_die()},
        {"snd\\p_jump.wav", player_jump()},    {"snd\\m_scream.wav", monster_scream()},
        {"snd\\m_fight.wav", monster_fight()}, {"snd\\bee.wav", bee()},
        {"snd\\get_key.wav", get_key()},       {"snd\\help.wav", help()},
        {"snd\\plant.wav", plant()},           {"snd\\cactus.wav", cactus()},
        {"snd\\lev_done.wav", level_done()},   {"snd\\get_all.wav", get_all()},
        {"snd\\get_ener.wav", get_energy()},
    };
}

} // namespace content
