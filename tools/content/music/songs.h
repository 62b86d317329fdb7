// The game's music: a song for each of the first missions and for the
// landscapes (desert, snow, volcano, marsh), and one for the attract mode,
// composed from the score data in songs.cpp and played by instruments
// synthesised in instruments.cpp.
#pragma once

#include "tools/content/music/s3m_writer.h"

#include <string>
#include <vector>

namespace content {

struct SongFile {
    std::string file; // data path, e.g. music\mission1.s3m
    S3mSong song;
};

std::vector<SongFile> make_songs();

// The data paths of the songs make_songs() writes, without composing them.
std::vector<std::string> song_files();

// The instruments, in the order songs refer to them (1-based in patterns).
enum Instrument {
    kLead = 1, // soft pulse wave, looped
    kBass,     // rounded saw, looped
    kPad,      // two detuned saws, looped
    kPluck,    // plucked string, dies away
    kBell,     // struck bell, dies away
    kFlute,    // breathy sine, looped
    kKick,
    kSnare,
    kHat,
};
std::vector<S3mSample> make_instruments();

} // namespace content
