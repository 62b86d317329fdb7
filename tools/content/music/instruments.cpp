// Instrument synthesis for the music modules. Pitched instruments are built
// with a period of 64 samples at C-4 (c4speed 64 x 261.63 Hz), so a note plays
// at its true pitch; looped ones loop over whole periods so the loop is
// seamless. Drums are recorded at 16000 Hz and play at C-4.
#include "tools/content/music/songs.h"

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr int kPeriod = 64;
constexpr uint32_t kPitchedRate = 16744; // 64 x 261.63 Hz
constexpr uint32_t kDrumRate = 16000;

std::vector<int8_t> quantise(const std::vector<double>& v, double peak = 0.95) {
    double max = 0;
    for (double s : v)
        max = std::max(max, std::fabs(s));
    std::vector<int8_t> out(v.size());
    const double scale = max > 0 ? peak * 127 / max : 0;
    for (size_t i = 0; i < v.size(); i++)
        out[i] = static_cast<int8_t>(std::lround(v[i] * scale));
    return out;
}

// Sum of harmonics 1..n with amplitude amp(k) and phase 0, at `phase` in cycles.
template <typename Amp> double harmonics(double phase, int n, Amp amp) {
    double s = 0;
    for (int k = 1; k <= n; k++)
        s += amp(k) * std::sin(2 * kPi * k * phase);
    return s;
}

S3mSample looped(const std::string& name, const std::vector<double>& v, uint32_t loop_start,
                 int volume, uint32_t rate = kPitchedRate) {
    S3mSample s;
    s.name = name;
    s.data = quantise(v);
    s.loop = true;
    s.loop_start = loop_start;
    s.loop_end = static_cast<uint32_t>(v.size());
    s.volume = volume;
    s.c4speed = rate;
    return s;
}

S3mSample oneshot(const std::string& name, const std::vector<double>& v, int volume, uint32_t rate) {
    S3mSample s;
    s.name = name;
    s.data = quantise(v);
    s.volume = volume;
    s.c4speed = rate;
    return s;
}

// Pulse wave whose width swings from 25 % to 45 % and back over eight periods.
S3mSample lead() {
    std::vector<double> v(8 * kPeriod);
    for (size_t i = 0; i < v.size(); i++) {
        const double cycle = static_cast<double>(i) / kPeriod;
        const double width = 0.35 + 0.1 * std::sin(2 * kPi * cycle / 8);
        // A band-limited pulse: harmonics of sin(pi k w) / k.
        v[i] = harmonics(cycle, 14, [&](int k) { return std::sin(kPi * k * width) / k; });
    }
    return looped("Lead", v, 0, 50);
}

S3mSample bass() {
    std::vector<double> v(kPeriod);
    for (int i = 0; i < kPeriod; i++)
        v[i] = harmonics(static_cast<double>(i) / kPeriod, 8, [](int k) { return 1.0 / (k * (1 + 0.15 * k)); });
    return looped("Bass", v, 0, 60);
}

// Saws with periods 64 and 65: 4160 samples hold 65 and 64 whole cycles.
S3mSample pad() {
    std::vector<double> v(64 * 65);
    for (size_t i = 0; i < v.size(); i++) {
        auto saw = [](double phase) { return harmonics(phase, 7, [](int k) { return 1.0 / k; }); };
        v[i] = saw(static_cast<double>(i) / 64) + saw(static_cast<double>(i) / 65);
    }
    S3mSample s = looped("Pad", v, 0, 40);
    s.c4speed = static_cast<uint32_t>(std::lround(64.5 * 261.63));
    return s;
}

// Plucked string: a burst of noise in a delay line of one period, averaged.
S3mSample pluck() {
    Rng rng(401);
    std::vector<double> line(kPeriod);
    for (double& x : line)
        x = rng.range(-1, 1);
    std::vector<double> v(9000);
    for (size_t i = 0; i < v.size(); i++) {
        const size_t a = i % kPeriod, b = (i + 1) % kPeriod;
        v[i] = line[a];
        line[a] = 0.5 * (line[a] + line[b]) * 0.998;
    }
    return oneshot("Pluck", v, 56, kPitchedRate);
}

// Two-operator bell: a carrier at the note, modulated at 3.5 times it.
S3mSample bell() {
    std::vector<double> v(12000);
    for (size_t i = 0; i < v.size(); i++) {
        const double t = static_cast<double>(i) / kPitchedRate;
        const double phase = static_cast<double>(i) / kPeriod;
        const double index = 2.5 * std::exp(-4 * t);
        v[i] = std::exp(-2.5 * t) * std::sin(2 * kPi * phase + index * std::sin(2 * kPi * 3.5 * phase));
    }
    return oneshot("Bell", v, 48, kPitchedRate);
}

// A sine with a little second harmonic; breath noise during the first 16 periods.
S3mSample flute() {
    Rng rng(402);
    std::vector<double> v(17 * kPeriod);
    double breath = 0;
    for (size_t i = 0; i < v.size(); i++) {
        const double phase = static_cast<double>(i) / kPeriod;
        const double onset = std::min(1.0, static_cast<double>(i) / (4 * kPeriod));
        const double noise_amount = i < 16 * kPeriod ? 0.25 * (1 - static_cast<double>(i) / (16 * kPeriod)) : 0;
        breath += 0.2 * (rng.range(-1, 1) - breath);
        v[i] = onset * (std::sin(2 * kPi * phase) + 0.15 * std::sin(4 * kPi * phase)) + noise_amount * breath;
    }
    return looped("Flute", v, 16 * kPeriod, 52);
}

S3mSample kick() {
    std::vector<double> v(5600);
    double phase = 0;
    for (size_t i = 0; i < v.size(); i++) {
        const double t = static_cast<double>(i) / kDrumRate;
        phase += (45 + 110 * std::exp(-30 * t)) / kDrumRate;
        v[i] = std::exp(-9 * t) * std::sin(2 * kPi * phase);
    }
    return oneshot("Kick", v, 64, kDrumRate);
}

S3mSample snare() {
    Rng rng(403);
    std::vector<double> v(3200);
    double lp = 0;
    for (size_t i = 0; i < v.size(); i++) {
        const double t = static_cast<double>(i) / kDrumRate;
        lp += 0.5 * (rng.range(-1, 1) - lp);
        v[i] = std::exp(-22 * t) * lp + 0.6 * std::exp(-30 * t) * std::sin(2 * kPi * 185 * t);
    }
    return oneshot("Snare", v, 50, kDrumRate);
}

S3mSample hat() {
    Rng rng(404);
    std::vector<double> v(1000);
    double prev = 0;
    for (size_t i = 0; i < v.size(); i++) {
        const double t = static_cast<double>(i) / kDrumRate;
        const double n = rng.range(-1, 1);
        v[i] = std::exp(-60 * t) * (n - prev); // a difference: only the hiss is left
        prev = n;
    }
    return oneshot("Hat", v, 36, kDrumRate);
}

} // namespace

std::vector<S3mSample> make_instruments() {
    return {lead(), bass(), pad(), pluck(), bell(), flute(), kick(), snare(), hat()};
}

} // namespace content
