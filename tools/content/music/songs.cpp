// The scores. A song is a few sections of four bars (16 rows each, one
// pattern per section): the chords of the four bars and the melody, one token
// per row ("E5" a note, "." nothing new, "^" silence). Bass, chords and drums
// follow the song's accompaniment figures. Each entry of the order list plays
// a section in one of four arrangements:
//   Intro      chords and bass with the hi-hat, no melody;
//   Full       everything, the melody on the lead instrument;
//   Echo       as Full, with a bell answering the melody three rows later;
//   Breakdown  held chords, the melody on the flute, only the kick.
#include "tools/content/music/songs.h"

#include <map>
#include <sstream>

namespace content {

namespace {

// Chooses which parts arrange writes for a section, as the file header describes.
enum Arrangement { Intro, Full, Echo, Breakdown };

struct Section {
    // Each name is a root letter, an optional '#', then 'm' for minor and '7' for an added
    // seventh, as parse_chord reads them.
    const char* chords;    // four chord names, e.g. "C G Am F"
    // These counts are required, because arrange indexes tokens by bar and step without checking.
    const char* melody[4]; // sixteen tokens per bar
};

struct Score {
    // Output name of the module, as listed by song_files and given with each song by make_songs.
    const char* file;
    const char* title;
    int speed, tempo;
    // lead plays the melody outside Breakdown and answer plays the Echo reply. chord_instrument
    // plays the chords except in Breakdown, which uses the pad.
    Instrument lead, answer, chord_instrument;
    bool arpeggio;     // chords as a broken figure (else held)
    const char* bass;  // per bar: R root, 5 fifth, 8 octave, . nothing
    // Sixteen tokens per bar like bass, the same in every bar; "x" triggers the drum on that step.
    const char* kick;  // per bar: x hit
    const char* snare;
    const char* hat;
    // Indexed by the first member of each order entry.
    std::vector<Section> sections;
    std::vector<std::pair<int, Arrangement>> order; // section, arrangement
};

// Channels.
enum { kMelody, kAnswer, kBassCh, kChord1, kChord2, kChord3, kKickCh, kSnareCh, kHatCh, kChannels };

// Built once on first call and shared by song_files and make_songs, so both list the songs in the
// same order.
const std::vector<Score>& scores() {
    static const std::vector<Score> all = {
        {"music\\mission1.s3m", "Kwendo - Green Valley", 6, 125, kLead, kBell, kPluck, true,
         "R . . . R . 5 . R . . . 8 . 5 .", "x . . . x . . . x . . . x . . .",
         ". . . . x . . . . . . . x . . .", "x . x . x . x . x . x . x . x .",
         {
             {"C G Am F",
              {"E5 . . . D5 . C5 . D5 . E5 . G5 . . .", "D5 . . . B4 . G4 . B4 . D5 . . . . .",
               "C5 . . . E5 . A5 . G5 . E5 . C5 . . .", "A4 . C5 . F5 . E5 . D5 . C5 . D5 . . ."}},
             {"F C Dm G",
              {"A5 . . . G5 . F5 . E5 . . . C5 . . .", "G5 . . . E5 . C5 . E5 . G5 . C6 . . .",
               "F5 . . . E5 . D5 . A4 . D5 . F5 . . .", "G5 . . . F5 . E5 . D5 . . . B4 . . ."}},
             {"Am Em F G",
              {"A4 . . . . . C5 . E5 . . . . . . .", "G4 . . . . . B4 . E5 . . . . . . .",
               "F4 . . . A4 . C5 . F5 . . . E5 . . .", "D5 . . . . . B4 . G4 . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {0, Echo}, {2, Breakdown}, {1, Echo}, {0, Full},
          {2, Full}, {1, Full}, {0, Echo}}},
        {"music\\mission2.s3m", "Kwendo - Dry Canyon", 6, 140, kLead, kPluck, kPad, false,
         "R . R . . . R . 5 . . . R . 8 .", "x . . . . . x . x . . . . . . .",
         ". . . . x . . . . . . . x . . x", ". . x . . . x . . . x . . . x .",
         {
             {"Dm C Dm A",
              {"D5 . F5 . A5 . . . G5 . F5 . E5 . F5 .", "E5 . . . C5 . . . G4 . C5 . E5 . . .",
               "F5 . E5 . D5 . A4 . D5 . F5 . A5 . G5 .", "E5 . . . C#5 . . . A4 . . . ^ . . ."}},
             {"A# C Dm Dm",
              {"D6 . . . A#5 . F5 . A#5 . D6 . C6 . A#5 .", "C6 . . . G5 . E5 . G5 . C6 . A#5 . A5 .",
               "A5 . . . F5 . D5 . F5 . A5 . G5 . F5 .", "D5 . . . . . . . . . . . ^ . . ."}},
             {"Gm Dm A Dm",
              {"G4 . A#4 . D5 . G5 . F5 . D5 . A#4 . . .", "A4 . D5 . F5 . A5 . G5 . F5 . D5 . . .",
               "E5 . C#5 . A4 . E5 . G5 . E5 . C#5 . . .", "D5 . . . A4 . . . D4 . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {0, Full}, {2, Breakdown}, {2, Full}, {1, Echo},
          {0, Echo}, {1, Full}, {0, Full}}},
        {"music\\mission3.s3m", "Kwendo - Night Forest", 6, 100, kFlute, kBell, kPad, false,
         "R . . . . . . . 5 . . . . . . .", "x . . . . . . . x . . x . . . .",
         ". . . . . . . . x . . . . . . .", "x . . x . . x . x . . x . . x .",
         {
             {"Em C Am B",
              {"E5 . . . . . G5 . F#5 . E5 . . . B4 .", "C5 . . . . . E5 . G5 . . . . . . .",
               "A4 . . . C5 . E5 . A5 . G5 . F#5 . E5 .", "D#5 . . . . . B4 . . . . . F#4 . . ."}},
             {"Em D C B7",
              {"B5 . . . A5 . G5 . . . F#5 . G5 . . .", "A5 . . . F#5 . D5 . . . A4 . D5 . . .",
               "E5 . . . G5 . C6 . B5 . A5 . G5 . . .", "F#5 . . . D#5 . B4 . . . . . ^ . . ."}},
             {"Am Em Am B",
              {"A4 . . . . . . . C5 . . . B4 . . .", "G4 . . . . . . . E4 . . . . . . .",
               "A4 . . . C5 . . . E5 . . . D5 . . .", "B4 . . . . . . . . . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {2, Breakdown}, {0, Echo}, {1, Echo}, {2, Full},
          {0, Full}}},
        // The songs of the other landscapes.
        {"music\\desert.s3m", "Kwendo - Desert Wind", 6, 118, kLead, kPluck, kPluck, true,
         "R . . R . . 5 . R . . R . . 8 .", "x . . . . . x . x . . . . . . .",
         ". . . . x . . . . . . . x . . .", ". x . x . x . x . x . x . x . x",
         {
             {"Dm A# A Dm",
              {"D5 . E5 . F5 . . . E5 . D5 . C#5 . D5 .", "F5 . . . D5 . A#4 . D5 . F5 . G5 . F5 .",
               "E5 . . . C#5 . A4 . C#5 . E5 . G5 . E5 .", "D5 . . . . . A4 . D5 . . . ^ . . ."}},
             {"Gm Dm A Dm",
              {"G5 . . . A#5 . A5 . G5 . F5 . G5 . . .", "A5 . . . F5 . D5 . F5 . A5 . D6 . . .",
               "C#6 . . . A5 . E5 . G5 . F5 . E5 . . .", "D5 . F5 . A5 . . . D5 . . . ^ . . ."}},
             {"A# Gm A A7",
              {"F5 . . . . . D5 . A#4 . . . . . . .", "G4 . . . A#4 . D5 . G5 . . . . . . .",
               "E5 . . . . . C#5 . A4 . . . . . . .", "G5 . . . E5 . C#5 . A4 . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {0, Echo}, {2, Breakdown}, {2, Full}, {1, Echo},
          {0, Full}, {1, Full}, {0, Echo}}},
        {"music\\snow.s3m", "Kwendo - Snowfield", 6, 88, kBell, kFlute, kPad, false,
         "R . . . . . . . . . . . 5 . . .", "x . . . . . . . . . . . . . . .",
         ". . . . . . . . . . . . . . . .", ". . . . x . . . . . . . x . . .",
         {
             {"A E F#m D",
              {"E5 . . . C#5 . . . A4 . . . C#5 . E5 .", "B4 . . . . . G#4 . E4 . . . . . . .",
               "F#5 . . . E5 . C#5 . A4 . C#5 . . . . .", "D5 . . . F#5 . . . A5 . . . ^ . . ."}},
             {"D A Bm E",
              {"A5 . . . F#5 . . . D5 . . . F#5 . . .", "E5 . . . C#5 . . . A4 . . . . . . .",
               "D5 . . . F#5 . B4 . D5 . . . F#5 . . .", "E5 . . . . . G#4 . B4 . . . ^ . . ."}},
             {"F#m D A E",
              {"C#6 . . . . . . . A5 . . . . . . .", "F#5 . . . . . . . D5 . . . . . . .",
               "E5 . . . . . C#5 . A4 . . . . . . .", "B4 . . . . . . . . . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {2, Breakdown}, {0, Echo}, {1, Echo}, {2, Full},
          {0, Full}}},
        {"music\\volcano.s3m", "Kwendo - Fire Mountain", 6, 150, kLead, kBell, kPluck, true,
         "R . R . R . R . R . R . 5 . 8 .", "x . . . x . . . x . . . x . x .",
         ". . . . x . . . . . . . x . . x", "x . x x x . x x x . x x x . x x",
         {
             {"Em F Em D",
              {"E5 . . . G5 . . . B5 . A5 . G5 . F#5 .", "F5 . . . A5 . . . C6 . B5 . A5 . . .",
               "G5 . E5 . B4 . E5 . G5 . B5 . E6 . . .", "D6 . . . A5 . F#5 . D5 . . . ^ . . ."}},
             {"C D Em Em",
              {"E6 . . . D6 . C6 . G5 . . . C6 . . .", "D6 . . . C6 . A5 . F#5 . . . A5 . . .",
               "B5 . . . G5 . . . E5 . G5 . B5 . . .", "E6 . D6 . B5 . G5 . E5 . . . ^ . . ."}},
             {"Am Em F B",
              {"A4 . . . C5 . . . E5 . . . . . . .", "G4 . . . B4 . . . E5 . . . . . . .",
               "F4 . . . A4 . . . C5 . . . F5 . . .", "F#5 . . . D#5 . . . B4 . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {0, Echo}, {2, Breakdown}, {2, Full}, {1, Echo},
          {0, Full}, {1, Full}, {2, Full}, {0, Echo}, {1, Full}}},
        {"music\\marsh.s3m", "Kwendo - Misty Marsh", 6, 96, kFlute, kPluck, kPad, false,
         "R . . . . . 5 . . . R . . . . .", "x . . . . . . . . . x . . . . .",
         ". . . . . . . . x . . . . . . .", ". . x . . x . . x . . x . . x .",
         {
             {"Gm F Gm C",
              {"D5 . . . A#4 . . . G4 . A4 . A#4 . . .", "C5 . . . A4 . . . F4 . . . A4 . . .",
               "A#4 . . . D5 . . . G5 . F5 . D5 . . .", "E5 . . . C5 . . . G4 . . . ^ . . ."}},
             {"A# F Gm Dm",
              {"F5 . . . D5 . . . A#4 . . . D5 . F5 .", "A5 . . . F5 . . . C5 . . . . . . .",
               "A#5 . . . G5 . . . D5 . . . G5 . . .", "A5 . . . F5 . . . D5 . . . ^ . . ."}},
             {"Cm Gm Cm D",
              {"G4 . . . . . D#5 . C5 . . . . . . .", "D5 . . . . . A#4 . G4 . . . . . . .",
               "G5 . . . D#5 . . . C5 . . . . . . .", "F#5 . . . . . A5 . D5 . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {2, Breakdown}, {0, Echo}, {1, Echo}, {2, Full},
          {0, Full}}},
        {"music\\attract.s3m", "Kwendo - Title", 6, 115, kLead, kPluck, kPluck, true,
         "R . R . 5 . R . R . R . 5 . 8 .", "x . . . x . . . x . . . x . . .",
         ". . . . x . . . . . . . x . . .", "x . x . x . x . x . x . x . x x",
         {
             {"G D Em C",
              {"B4 . D5 . G5 . . . F#5 . G5 . A5 . . .", "F#5 . . . D5 . . . A4 . D5 . F#5 . . .",
               "G5 . . . E5 . B4 . E5 . G5 . B5 . . .", "A5 . G5 . E5 . C5 . E5 . . . D5 . . ."}},
             {"C G Am D",
              {"E5 . . . G5 . C6 . B5 . . . G5 . . .", "D5 . . . G5 . B5 . A5 . . . G5 . . .",
               "C5 . E5 . A5 . . . G5 . E5 . C5 . . .", "D5 . . . F#5 . A5 . . . . . F#5 . . ."}},
             {"Em C G D",
              {"G4 . . . B4 . . . E5 . . . . . . .", "E5 . . . C5 . . . G4 . . . . . . .",
               "D5 . . . B4 . . . G4 . . . . . . .", "A4 . . . D5 . . . F#5 . . . ^ . . ."}},
         },
         {{0, Intro}, {0, Full}, {1, Full}, {2, Breakdown}, {0, Echo}, {1, Echo}, {2, Full},
          {0, Full}}},
    };
    return all;
}

// Splits on whitespace; empty text yields no tokens.
std::vector<std::string> tokens(const char* text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string t; in >> t;)
        out.push_back(t);
    return out;
}

// Semitone index (octave * 12 + semitone) to the module's note value.
int note_value(int index) {
    // The octave goes to the high nibble and the semitone to the low: C#5 is 5 * 12 + 1 = 61,
    // giving 5 * 16 + 1 = 0x51.
    return (index / 12) * 16 + index % 12;
}

// "C#5" -> semitone index; -1 when malformed.
int parse_note(const std::string& t) {
    static const std::map<char, int> letters = {{'C', 0}, {'D', 2}, {'E', 4}, {'F', 5},
                                                {'G', 7}, {'A', 9}, {'B', 11}};
    // The tokens "." and "^" are shorter than two characters and return -1, as does an unknown
    // letter.
    if (t.size() < 2 || !letters.count(t[0])) return -1;
    int semitone = letters.at(t[0]);
    size_t i = 1;
    if (t[i] == '#') {
        semitone++;
        i++;
    }
    // Exactly one octave digit 1..7 must follow. So "A#5" gives 5 * 12 + 10 = 70, and "C0" or
    // "C10" returns -1.
    if (i + 1 != t.size() || t[i] < '1' || t[i] > '7') return -1;
    return (t[i] - '0') * 12 + semitone;
}

// A pitch class and the semitone steps of its tones above the root.
struct Chord {
    int root = 0; // semitone 0..11
    std::vector<int> intervals;
};

Chord parse_chord(const std::string& name) {
    Chord c;
    // The root is parsed as a note in octave 4 and reduced modulo 12: "F#m" gives
    // parse_note("F#4") = 54 and root 6. On a one-letter name such as "C", name[1] reads the
    // string's terminating zero, which std::string defines, so no '#' is seen.
    c.root = parse_note(name.substr(0, name[1] == '#' ? 2 : 1) + "4") % 12;
    const std::string kind = name.substr(name[1] == '#' ? 2 : 1);
    // A suffix starting with 'm' gives a minor third (3), otherwise a major one (4). A '7'
    // anywhere adds 10, so "B7" is 0 4 7 10.
    const bool minor = kind.rfind("m", 0) == 0;
    c.intervals = {0, minor ? 3 : 4, 7};
    if (kind.find('7') != std::string::npos) c.intervals.push_back(10);
    return c;
}

// Adds the four bars of a section in one arrangement to a pattern.
void arrange(const Score& s, const Section& sec, Arrangement how, std::vector<S3mCell>& cells) {
    // The figures are tokenised on each call and must each hold sixteen tokens, since they are
    // indexed by step.
    const std::vector<std::string> chords = tokens(sec.chords);
    const std::vector<std::string> bass = tokens(s.bass), kick = tokens(s.kick),
                                   snare = tokens(s.snare), hat = tokens(s.hat);
    for (int bar = 0; bar < 4; bar++) {
        const Chord chord = parse_chord(chords[bar]);
        // Chord tones near middle C; the bass two octaves lower.
        const int base = chord.root >= 7 ? 3 * 12 + chord.root : 4 * 12 + chord.root;
        // Roots E and above go to octave 2 and the rest to octave 3, keeping the bass root in
        // 28..39: Am gives 24 + 9 = 33, note value 0x29.
        const int bass_root = chord.root >= 4 ? 2 * 12 + chord.root : 3 * 12 + chord.root;
        const std::vector<std::string> melody = tokens(sec.melody[bar]);
        for (int step = 0; step < 16; step++) {
            // Four bars of sixteen steps fill the 64 rows of one pattern.
            const int row = bar * 16 + step;
            // Melody and its answer.
            if (how != Intro) {
                const std::string& t = melody[step];
                // Breakdown always moves the melody to the flute, whatever the score's lead.
                const Instrument inst = how == Breakdown ? kFlute : s.lead;
                if (t == "^") {
                    // A rest cuts the sounding note and names no instrument.
                    cells.push_back({row, kMelody, kS3mNoteCut, 0, kS3mEmpty, 0, 0});
                } else if (t != ".") {
                    const int n = parse_note(t);
                    // A token that does not parse is dropped without a cell.
                    if (n >= 0) cells.push_back({row, kMelody, note_value(n), inst, 44, 0, 0});
                    // The reply sounds an octave higher and quieter on its own channel. Replies
                    // from rows 61..63 would land past the 64 rows, so they are dropped.
                    if (n >= 0 && how == Echo && row + 3 < 64)
                        cells.push_back({row + 3, kAnswer, note_value(n + 12), s.answer, 18, 0, 0});
                }
            }
            // Bass.
            if (how != Breakdown || step == 0) {
                const std::string& b = bass[step];
                int n = -1;
                // R, 5 and 8 give the root, the fifth (+7) and the octave (+12) over bass_root;
                // any other token plays nothing.
                if (b == "R") n = bass_root;
                if (b == "5") n = bass_root + 7;
                if (b == "8") n = bass_root + 12;
                if (n >= 0) cells.push_back({row, kBassCh, note_value(n), kBass, 46, 0, 0});
            }
            // Chords: a broken figure, or held through the bar.
            if (s.arpeggio && how != Breakdown) {
                // The broken figure plays on even steps only, in one voice on the first chord
                // channel, an octave above the held chord.
                if (step % 2 == 0) {
                    static const int figure[] = {0, 1, 2, 1};
                    // Figure positions cycle root, third, fifth, third every eight steps. They
                    // never pass 2, so a seventh is never played here.
                    const int tone = chord.intervals[figure[(step / 2) % 4] % chord.intervals.size()];
                    cells.push_back({row, kChord1, note_value(base + tone + 12), s.chord_instrument, 26, 0, 0});
                }
            } else if (step == 0) {
                // Held chords start the bar on three channels and ring through it. Only the first
                // three intervals are used, so a seventh is dropped.
                const Instrument inst = how == Breakdown ? kPad : s.chord_instrument;
                for (size_t k = 0; k < 3; k++)
                    cells.push_back({row, kChord1 + static_cast<int>(k), note_value(base + chord.intervals[k]),
                                     inst, 20, 0, 0});
            }
            // Drums.
            if (how != Intro && kick[step] == "x") cells.push_back({row, kKickCh, 0x40, kKick, 60, 0, 0});
            // The snare plays only in Full and Echo.
            if ((how == Full || how == Echo) && snare[step] == "x")
                cells.push_back({row, kSnareCh, 0x40, kSnare, 44, 0, 0});
            // The hi-hat plays in all but Breakdown, a little louder in Echo.
            if (how != Breakdown && hat[step] == "x")
                cells.push_back({row, kHatCh, 0x40, kHat, how == Echo ? 30 : 24, 0, 0});
        }
    }
}

// Builds the module for one score with a fixed channel layout and all instruments. Each distinct
// (section, arrangement) pair becomes one pattern.
S3mSong compose(const Score& s) {
    S3mSong song;
    song.name = s.title;
    song.speed = s.speed;
    song.tempo = s.tempo;
    song.channels = kChannels;
    // One pan per channel, in the order of the channel enum.
    song.pans = {5, 10, 7, 3, 12, 8, 7, 9, 6};
    song.samples = make_instruments();
    // Patterns are numbered in order of first use. The first score's ten order entries hold seven
    // distinct pairs, so it gets seven patterns and three entries reuse earlier ones.
    std::map<std::pair<int, Arrangement>, int> made; // one pattern per section and arrangement
    for (const auto& entry : s.order) {
        auto found = made.find(entry);
        if (found == made.end()) {
            // The empty pattern is added before arrange fills it through back(), so its index is
            // size() - 1.
            song.patterns.emplace_back();
            // The section index is used unchecked, so every order entry must name an existing
            // section.
            arrange(s, s.sections[static_cast<size_t>(entry.first)], entry.second, song.patterns.back());
            found = made.emplace(entry, static_cast<int>(song.patterns.size()) - 1).first;
        }
        song.orders.push_back(found->second);
    }
    return song;
}

} // namespace

// Lists the file names only, without composing any song.
std::vector<std::string> song_files() {
    std::vector<std::string> out;
    for (const Score& s : scores())
        out.push_back(s.file);
    return out;
}

// Composes every score anew on each call, in the same order as song_files.
std::vector<SongFile> make_songs() {
    std::vector<SongFile> out;
    for (const Score& s : scores())
        out.push_back({s.file, compose(s)});
    return out;
}

} // namespace content
