// The game's seventeen sound effects, synthesised from envelopes, noise,
// filters and pitch sweeps, and the WAV writer that stores them (22050 Hz,
// mono, 16-bit PCM: a format chunk of 16 bytes directly followed by the data
// chunk).
#pragma once

#include "tools/content/core/util.h"

#include <string>
#include <vector>

namespace content {

constexpr int kEffectRate = 22050;

struct EffectFile {
    std::string file;             // data path, e.g. snd\menuentr.wav
    std::vector<int16_t> samples; // mono at kEffectRate
};

std::vector<EffectFile> make_effects();

// A mono 16-bit PCM WAV file.
Bytes wav_encode(const std::vector<int16_t>& samples, int rate);

} // namespace content
