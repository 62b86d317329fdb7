/*
 * Drives the music engine through small s3m::Module songs and checks, tick by tick, what each
 * effect does to volume, period, sample position, voices and sequencer position. Each test builds
 * a module, usually with one_note, starts it with play, advances it with ticks or volume_after,
 * and reads state through E(), voice and ch. Cases with a version field run one effect under
 * several versions, which the tests group into classes: 0x1301 in class 1, 0x1320 in class 2 and
 * 0x1400 in class 3. Each case ends with mus_stop and mus_free_song before the next play.
 */
#include "engine_fixture.h"

namespace {

// Dividing this by a note frequency gives the period the tests compare against; NoteFrequencies
// checks that C-4 at 8363 gives 1711.
constexpr uint32_t kPeriodBase = 0xDA760000u;

using Seq = MusicEngine;

// The note starts at volume 64 and a row has six ticks, so a per-tick slide acts on five later
// ticks: D02 gives 64 - 5 * 4 = 44, D20 gives 64 + 20 = 84. Each nibble unit moves the volume by
// 2.
TEST_F(Seq, VolumeSlidesByClassAndTick) {
    struct Case {
        uint16_t version;
        int param, ticks, volume;
    } cases[] = {
        {0x1320, 0x0F, 1, 34},                        // D0F: down 30 on the first tick too
        {0x1320, 0x0F, 2, 4},                         //      and on every later tick
        {0x1320, 0xF1, 6, 62},                        // DF1: down 2 once
        {0x1320, 0x1F, 6, 66},                        // D1F: up 2 once
        {0x1320, 0x02, 1, 64},                        // D02: nothing on the first tick
        {0x1320, 0x02, 6, 44},                        //      down 4 on each later tick
        {0x1320, 0x20, 6, 84},                        // D20: up 4 on each later tick
        {0x1320, 0x22, 6, 44},                        // classes 1 and 2: the low nibble wins
        {0x1400, 0x22, 6, 64},                        // class 3: both nibbles set slide nothing
        {0x1400, 0x02, 6, 44}, {0x1300, 0x02, 1, 60}, // 0x1300 slides on the first tick as well
        {0x1300, 0x02, 6, 40},
    };
    // Calls to volume_after advance the song, so each case needs its own play and its own stop and
    // free.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << c.version << " D" << c.param << " ticks " << c.ticks);
        play(one_note('D', c.param, 32, c.version));
        EXPECT_EQ(volume_after(0, c.ticks), c.volume);
        mus_stop();
        mus_free_song(0, pool);
    }
}

// Row 0 has D01, row 1 has E05 and row 2 has D00 with no parameter, so row 2 shows which earlier
// parameter the channel remembers.
TEST_F(Seq, EffectMemoryIsSharedInClassOneAndSeparateInClassThree) {
    for (uint16_t version : {0x1301, 0x1400}) {
        SCOPED_TRACE(version);
        s3m::Module m = one_note('D', 0x01, 32, version);
        m.patterns[0].push_back({1, 0, s3m::kNone, 0, s3m::kNone, 'E', 0x05});
        m.patterns[0].push_back({2, 0, s3m::kNone, 0, s3m::kNone, 'D', 0x00});
        play(m);
        // Twelve ticks cover rows 0 and 1: D01 takes 2 on each of five later ticks (64 - 10 = 54),
        // and E05 on row 1 leaves the volume alone.
        EXPECT_EQ(volume_after(0, 12), 54);
        // Class 1: D00 repeats E05 as a slide down by 10; class 3 repeats D01.
        EXPECT_EQ(volume_after(0, 6), version == 0x1301 ? 4 : 44);
        mus_stop();
        mus_free_song(0, pool);
    }
}

// Six ticks end row 0 at 64; the seventh starts row 1, where versions below 0x1400 show 63.
TEST_F(Seq, Volume64BecomesThe63InClassesOneAndTwoAtTheNextRow) {
    for (uint16_t version : {0x1301, 0x1320, 0x1400}) {
        play(one_note(0, 0, 32, version));
        EXPECT_EQ(volume_after(0, 6), 64);
        EXPECT_EQ(volume_after(0, 1), version < 0x1400 ? 63 : 64) << version;
        mus_stop();
        mus_free_song(0, pool);
    }
}

// A03 makes each row three ticks long; the fourth tick is the first of row 1.
TEST_F(Seq, SpeedChangesTheRowLength) {
    s3m::Module m = one_note('A', 3);
    m.patterns[0].push_back({2, 0, s3m::kNone, 0, s3m::kNone, 'A', 0});
    play(m);
    ticks(3);
    EXPECT_EQ(E().seq.row, 0);
    ticks(1);
    EXPECT_EQ(E().seq.row, 1);
    ticks(3);
    // A00 is ignored rather than setting a zero speed, so row 2 still arrives after three more
    // ticks.
    EXPECT_EQ(E().seq.row, 2); // A00 keeps three ticks
    ticks(3);
    EXPECT_EQ(E().seq.row, 3);
}

// Six ticks play row 0 and the seventh lands on the target, so order and row are read right after
// the jump. The expected rows show that the C parameter reads as decimal digits: 0x12 gives row
// 12, and 0x64 gives 64, which is past the last row and becomes 0.
TEST_F(Seq, BreaksAndJumps) {
    struct Case {
        uint16_t version;
        char effect;
        int param, order, row;
    } cases[] = {
        {0x1320, 'C', 0x12, 1, 12},
        {0x1400, 'C', 0x64, 1, 0}, // row 64 becomes 0
        {0x1320, 'B', 2, 2, 0},
    };
    for (const Case& c : cases) {
        s3m::Module m = one_note(c.effect, c.param, 32, c.version);
        // Two entries refer to pattern 1 so both C cases land in a pattern that exists, and B2 has
        // a second order to reach.
        m.orders = {0, 1, 1, 255};
        m.patterns.push_back({});
        play(m);
        ticks(7);
        EXPECT_EQ(E().seq.order, c.order) << c.effect << c.param;
        EXPECT_EQ(E().seq.row, c.row) << c.effect << c.param;
        mus_stop();
        mus_free_song(0, pool);
    }
}

// At speed 1 each of the 64 rows of a pattern takes one tick: tick 65 starts order 2 because the
// 254 entry is skipped, and 63 more ticks reach its last row.
TEST_F(Seq, OrderMarkersAndSongEnd) {
    for (int flags : {1, 3}) {
        s3m::Module m;
        m.speed = 1;
        m.orders = {0, 254, 1, 255};
        m.patterns = {{}, {}};
        play(m, 0x17, 44100, static_cast<uint8_t>(flags));
        ticks(65);
        EXPECT_EQ(E().seq.order, 2); // the marker is skipped
        EXPECT_EQ(E().seq.row, 0);
        ticks(63);
        EXPECT_EQ(E().play_flags & MUS_LOOPED, 0);
        // The 255 entry ends the list and play returns to order 0, which sets MUS_LOOPED; MUS_PLAY
        // stays set only when the flags include MUS_REPEAT.
        ticks(1); // back at order 0, row 0: the song has looped
        EXPECT_EQ(E().play_flags & MUS_LOOPED, MUS_LOOPED);
        EXPECT_EQ(E().play_flags & MUS_PLAY, flags & MUS_REPEAT ? MUS_PLAY : 0);
        mus_stop();
        mus_free_song(0, pool);
    }
}

// SE2 plays row 0 three times: 3 * 6 = 18 ticks, and the nineteenth starts row 1.
TEST_F(Seq, PatternDelayAndPatternLoop) {
    s3m::Module delay = one_note('S', 0xE2);
    play(delay);
    ticks(18);
    EXPECT_EQ(E().seq.row, 0);
    ticks(1);
    EXPECT_EQ(E().seq.row, 1);
    mus_stop();
    mus_free_song(0, pool);

    s3m::Module loop;
    loop.speed = 1;
    // At speed 1, row 1 marks the loop start and row 2 jumps back to it twice before play goes on
    // to row 3.
    loop.patterns[0] = {{1, 0, s3m::kNone, 0, s3m::kNone, 'S', 0xB0},
                        {2, 0, s3m::kNone, 0, s3m::kNone, 'S', 0xB2}};
    play(loop, 0x17, 44100, MUS_PLAY);
    std::vector<int> rows;
    for (int i = 0; i < 9; i++) {
        ticks(1);
        rows.push_back(E().seq.row);
    }
    EXPECT_EQ(rows, (std::vector<int>{0, 1, 2, 1, 2, 1, 2, 3, 4}));
    // MUS_LOOPED stays clear because only the song wrapping past its end sets it.
    EXPECT_EQ(E().play_flags, MUS_PLAY); // repeated rows are no song loop
}

TEST_F(Seq, NoteCutAndNoteDelayByClass) {
    for (uint16_t version : {0x1301, 0x1400}) {
        play(one_note('S', 0xC0, 32, version));
        ticks(2);
        // SC0 keeps the voice in class 1 but removes it in class 3.
        EXPECT_EQ(voice(0) != nullptr, version < 0x1400) << "SC0 " << version;
        mus_stop();
        mus_free_song(0, pool);

        // SD2 holds the note back until tick 2, so after two ticks there is no voice and the third
        // tick starts it.
        play(one_note('S', 0xD2, 32, version));
        ticks(2);
        EXPECT_EQ(voice(0), nullptr);
        ticks(1);
        EXPECT_NE(voice(0), nullptr) << "SD2 " << version;
        mus_stop();
        mus_free_song(0, pool);

        play(one_note('S', 0xD0, 32, version));
        ticks(2);
        // SD0 never starts the note in class 1; class 3 starts it at once.
        EXPECT_EQ(voice(0) != nullptr, version == 0x1400) << "SD0 " << version;
        mus_stop();
        mus_free_song(0, pool);
    }
}

// Each parameter unit moves the period by 4: E02 on five later ticks gives 5 * 2 * 4 = 40, EF2
// moves 2 * 4 = 8 once, EE3 moves 3 once; F lowers the period the same way.
TEST_F(Seq, PortamentoMovesThePeriod) {
    struct Case {
        char effect;
        int param, period;
    } cases[] = {
        {'E', 0x02, 1711 + 40}, {'E', 0xF2, 1711 + 8}, {'E', 0xE3, 1711 + 3},
        {'F', 0x02, 1711 - 40}, {'F', 0xF2, 1711 - 8},
    };
    for (const Case& c : cases) {
        play(one_note(c.effect, c.param));
        ticks(6);
        EXPECT_EQ(voice(0)->period, static_cast<uint32_t>(c.period)) << c.effect << c.param;
        // The voice frequency must follow the new period, derived the same way as in
        // NoteFrequencies.
        EXPECT_EQ(voice(0)->base_freq, kPeriodBase / c.period);
        mus_stop();
        mus_free_song(0, pool);
    }

    s3m::Module g = one_note();
    // Row 1 holds note 0x42 with G10, which slides toward that note instead of restarting it.
    g.patterns[0].push_back({1, 0, 0x42, 0, s3m::kNone, 'G', 0x10});
    play(g);
    ticks(6);
    MusVoice* v = voice(0);
    ticks(3);
    // Index 62 is the note index the test pairs with note byte 0x42.
    const uint32_t target = kPeriodBase / mus_note_frequency(8363, 62);
    // Three ticks into row 1, two slide ticks of 0x10 * 4 = 64 each have moved the period by 128.
    EXPECT_EQ(v->period, 1711u - 2 * 64);
    ticks(3);
    EXPECT_EQ(voice(0), v); // no new note
    // Three more ticks would pass the target, so the slide stops on it exactly.
    EXPECT_EQ(v->period, target);
}

// Each expected value is a waveform table entry times the depth 8, shifted right; a bigger shift
// gives a finer effect, and flags 1 halves the shift.
TEST_F(Seq, VibratoAndTremoloTables) {
    struct Case {
        uint16_t version, flags;
        char effect;
        int param, wave_cmd, kind, value;
    } cases[] = {
        {0x1320, 0, 'H', 0x48, 0x30, MUS_MOD_PERIOD_ADD, (97 * 8) >> 5},   // sine entry 4
        {0x1320, 1, 'H', 0x48, 0x30, MUS_MOD_PERIOD_ADD, (97 * 8) >> 4},   // deeper vibrato
        {0x1320, 0, 'U', 0x48, 0x30, MUS_MOD_PERIOD_ADD, (97 * 8) >> 7},   // fine vibrato
        {0x1320, 0, 'H', 0x48, 0x31, MUS_MOD_PERIOD_ADD, (-223 * 8) >> 5}, // ramp
        {0x1320, 0, 'H', 0x48, 0x32, MUS_MOD_PERIOD_ADD, (255 * 8) >> 5},  // square
        {0x1400, 0, 'R', 0x48, 0x30, MUS_MOD_VOLUME_ADD, (98 * 8) >> 6}, // 256-entry sine, entry 16
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.effect << std::hex << c.param << " " << c.wave_cmd);
        // Row 0: the note and the waveform; row 1: the effect, position 4 on its second tick.
        s3m::Module m = one_note('S', c.wave_cmd, 32, c.version);
        m.flags = c.flags;
        m.patterns[0].push_back({1, 0, s3m::kNone, 0, s3m::kNone, c.effect, c.param});
        play(m);
        // Six ticks of row 0, then ticks 0 and 1 of row 1, where speed 4 has moved the waveform
        // position to 4.
        ticks(8);
        MusVoice* v = voice(0);
        ASSERT_NE(v, nullptr);
        ASSERT_EQ(v->mod_count, 1);
        EXPECT_EQ(v->mods[0].kind, c.kind);
        EXPECT_EQ(v->mods[0].value, c.value);
        mus_stop();
        mus_free_song(0, pool);
    }
    play(one_note('R', 0x48, 32, 0x1320));
    ticks(2);
    // In classes 1 and 2 the tremolo lands in the channel's trem_offset rather than in a voice
    // modifier.
    EXPECT_EQ(ch(0).trem_offset, (97 * 8) >> 6); // classes 1 and 2: a channel offset
}

// Q13 retriggers every three ticks and lowers the volume by 2 each time.
TEST_F(Seq, RetriggerCountsTicksByClass) {
    play(one_note('Q', 0x13, 32, 0x1320));
    EXPECT_EQ(volume_after(0, 1), 62); // retriggered on the first tick, volume - 2
    EXPECT_EQ(volume_after(0, 2), 62);
    EXPECT_EQ(volume_after(0, 1), 60);
    mus_stop();
    mus_free_song(0, pool);

    // In class 3 the note itself counts as the start, so the first retrigger comes on tick 3.
    play(one_note('Q', 0x13, 32, 0x1400)); // a new note restarts the countdown
    EXPECT_EQ(volume_after(0, 1), 64);
    EXPECT_EQ(volume_after(0, 2), 64);
    EXPECT_EQ(volume_after(0, 1), 62);
    mus_stop();
    mus_free_song(0, pool);

    play(one_note('Q', 0xF0, 32, 0x1320)); // y = 0 does nothing in classes 1 and 2
    EXPECT_EQ(volume_after(0, 6), 64);
}

// The table doubles every 12 entries, and entry 60 is 65536, which leaves a sample's own rate
// unchanged: 8363 * 256 at note 60.
TEST_F(Seq, NoteFrequencies) {
    EXPECT_EQ(mus_note_table[0], 2048u);
    EXPECT_EQ(mus_note_table[12], 4096u);
    EXPECT_EQ(mus_note_table[60], 65536u);
    EXPECT_EQ(mus_note_table[72], 131072u);
    EXPECT_EQ(mus_note_frequency(8363, 60), 8363u * 256);
    EXPECT_EQ(kPeriodBase / mus_note_frequency(8363, 60),
              1711u); // the S3M period of C-4, 1712, rounded down
    play(one_note());
    ticks(1);
    EXPECT_EQ(voice(0)->base_freq, 8363u * 256);
}

} // namespace

namespace {

TEST_F(Seq, ArpeggioTremorTempoAndPan) {
    play(one_note('J', 0x47));
    // The modifier is a frequency ratio taken from the note table, with 60 as the plain note; 60 +
    // 4 = 64.
    ticks(2); // tick 1: the note + 4 semitones
    ASSERT_EQ(voice(0)->mod_count, 1);
    EXPECT_EQ(voice(0)->mods[0].kind, MUS_MOD_FREQ_RATIO);
    EXPECT_EQ(voice(0)->mods[0].value, static_cast<int32_t>(mus_note_table[64]));
    ticks(1); // tick 2: + 7
    EXPECT_EQ(voice(0)->mods[0].value, static_cast<int32_t>(mus_note_table[67]));
    ticks(1); // tick 3: the note itself
    EXPECT_EQ(voice(0)->mod_count, 0);
    mus_stop();
    mus_free_song(0, pool);

    // I10 keeps the voice audible for two ticks and silent for one, over and over.
    play(one_note('I', 0x10)); // two ticks on, one off
    std::vector<int> heard;
    for (int i = 0; i < 6; i++) {
        ticks(1);
        heard.push_back(voice(0)->voice_volume > 0);
    }
    EXPECT_EQ(heard, (std::vector<int>{1, 1, 0, 1, 1, 0}));
    mus_stop();
    mus_free_song(0, pool);

    play(one_note('T', 250));
    const int64_t before = E().tick_rate;
    ticks(1);
    EXPECT_EQ(E().seq.tempo, 250);
    // Tempo 250 is twice the 125 the song starts with, so the tick rate doubles.
    EXPECT_EQ(E().tick_rate, 2 * before);
    mus_stop();
    mus_free_song(0, pool);

    // T12 adds 2 on each later tick; after three ticks, two later ticks give 125 + 4.
    play(one_note('T', 0x12, 32, 0x1400)); // class 3: T1y raises on later ticks
    ticks(3);
    EXPECT_EQ(E().seq.tempo, 125 + 4);
    mus_stop();
    mus_free_song(0, pool);

    // Starting from 64, two later ticks add 16; the channel and its voice must agree.
    play(one_note('P', 0x04, 32, 0x1400)); // P0y: right by 8 on each later tick
    ticks(3);
    EXPECT_EQ(ch(0).pan, 64 + 16);
    EXPECT_EQ(voice(0)->pan, 64 + 16);
}

// V20 sets the global volume to 64 only from the next tick on.
TEST_F(Seq, GlobalVolumeTakesEffectFromTheNextTick) {
    play(one_note('V', 0x20, 64, 0x1320));
    ticks(1);
    EXPECT_EQ(E().seq.global_volume, 128);
    EXPECT_EQ(voice(0)->voice_volume, 128);
    ticks(1);
    EXPECT_EQ(E().seq.global_volume, 64);
    // A voice picks up the global volume only when its volume is set; 128 at a global volume of 64
    // gives 64.
    EXPECT_EQ(voice(0)->voice_volume, 128); // until the voice volume is set again
    mus_voice_set_volume(voice(0), 128);
    EXPECT_EQ(voice(0)->voice_volume, 64);
}

// O sets the start in 256-byte steps: O01 is 256, O02 is 512, past the 300-byte end.
TEST_F(Seq, SampleOffsetBeyondTheEnd) {
    struct Case {
        int param, mode;
        bool alive;
        uint32_t pos;
    } cases[] = {
        {0x01, 2, true, 256}, // inside a sample of 300 bytes looping over 100..300
        {0x02, 2, true, 112}, // 512: wrapped into the loop, 100 + (512 - 300) % 200
        {0x02, 0, false, 0},  // load mode 0: the voice ends
    };
    for (const Case& c : cases) {
        s3m::Module m = one_note('O', c.param);
        m.samples[0] = s3m::loop_sample(300);
        m.samples[0].loop_start = 100;
        // The last argument to play is the load mode; mode 2 wraps a start past the end into the
        // loop, mode 0 ends the voice.
        play(m, 0x17, 44100, 3, c.mode);
        ticks(1);
        MusVoice* v = voice(0);
        const bool alive = v && !(v->flags & (MUS_VOICE_ENDED | MUS_VOICE_FREE));
        EXPECT_EQ(alive, c.alive) << c.param << " mode " << c.mode;
        if (alive) {
            EXPECT_EQ(v->pos, c.pos);
        }
        mus_stop();
        mus_free_song(0, pool);
    }
}

// Row 1 names the second instrument without a note while the voice from row 0 is still playing.
TEST_F(Seq, InstrumentWithoutNoteByClass) {
    for (uint16_t version : {0x1320, 0x1400}) {
        s3m::Module m = one_note(0, 0, 32, version);
        m.samples.push_back(s3m::loop_sample(64, 20));
        m.patterns[0].push_back({1, 0, s3m::kNone, 2});
        play(m);
        ticks(6);
        MusVoice* first = voice(0);
        // A position away from 0 lets the test tell a kept voice from a restarted one.
        first->pos = 10; // the voice has moved from its sample start
        ticks(1);
        ASSERT_NE(voice(0), nullptr);
        // Both classes take the new instrument's volume, 40.
        EXPECT_EQ(voice(0)->note_volume, 40);
        // Class 2 keeps the moving voice; class 3 restarts the note with the new sample.
        EXPECT_EQ(voice(0)->instrument, &song->instruments[version == 0x1400 ? 1 : 0]) << version;
        mus_stop();
        mus_free_song(0, pool);
    }
}

} // namespace
