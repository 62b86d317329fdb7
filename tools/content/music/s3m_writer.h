// Writer of Scream Tracker 3 modules: 8-bit unsigned samples, up to 32
// channels, patterns of 64 rows given cell by cell.
#pragma once

#include "tools/content/core/util.h"

#include <string>
#include <vector>

namespace content {

constexpr int kS3mEmpty = -1;
constexpr int kS3mNoteCut = 254;

struct S3mCell {
    int row = 0;     // 0..63
    int channel = 0; // 0..31
    int note = kS3mEmpty; // octave * 16 + semitone (C-4 is 0x40), or kS3mNoteCut
    int instrument = 0;   // 1-based, 0 none
    int volume = kS3mEmpty; // 0..64
    char effect = 0;        // 'A'..'Z', 0 none
    int param = 0;
};

struct S3mSample {
    std::string name;
    std::vector<int8_t> data; // signed; stored unsigned
    bool loop = false;
    uint32_t loop_start = 0, loop_end = 0;
    int volume = 64;
    uint32_t c4speed = 8363; // sample rate heard at C-4
};

struct S3mSong {
    std::string name;
    int speed = 6, tempo = 125, global_volume = 64, master_volume = 0x30;
    int channels = 8;              // channels 0..channels-1 are enabled
    std::vector<int> pans;         // per enabled channel 0..15 (7/8 centre); empty: alternate
    std::vector<int> orders;       // pattern numbers
    std::vector<S3mSample> samples;
    std::vector<std::vector<S3mCell>> patterns;
};

// The module file; empty when the song cannot be stored (a value out of range).
Bytes s3m_encode(const S3mSong& song);

// The note value of a name such as "C-4", "F#3" or "A#5"; kS3mEmpty if malformed.
int s3m_note(const std::string& name);

} // namespace content
