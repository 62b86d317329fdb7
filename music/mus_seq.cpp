// Music engine sequencer: walks the order list and the 64 rows of each
// pattern at the song's speed and tempo, starts and ends voices for notes and
// carries out the effects A to Z per channel, with the effect memory groups,
// waveforms, pattern loops and song-loop detection of the song's behaviour
// class. Runs one sub-tick at a time inside the render call; allocates nothing.
#include "music/mus_internal.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <cstring>

namespace {

// Frequency and period are derived from each other as this constant divided by the other.
// set_period, the PORTA event and tone_portamento all use it, so raising the period lowers the
// pitch.
constexpr uint32_t kPeriodBase = 0xDA760000u;

// Letters count from 1, so tables indexed per letter, such as read_group and write_mask, use
// letter - 1.
enum Letter { A = 1, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z };

// wave reads entries 0 to 16 of this quarter table. It mirrors them around 16 for the rest of each
// half-cycle and negates them for the second half.
const int kSine64Quarter[17] = {0,   24,  49,  74,  97,  120, 141, 161, 180,
                                197, 212, 224, 235, 244, 250, 253, 255};

int16_t g_sine256[256];
bool g_tables_ready = false;

// Fills a 256-step sine scaled to about ±256. After the first call the flag makes it return at
// once.
void build_tables() {
    if (g_tables_ready) return;
    for (int i = 0; i < 256; i++)
        g_sine256[i] =
            static_cast<int16_t>(std::lround(256.0 * std::sin(i * 2.0 * std::numbers::pi / 256.0)));
    g_tables_ready = true;
}

MusEngine& eng() {
    return mus_engine();
}
int behaviour() {
    return eng().song->behaviour;
}

// Keeps 9 bits of the callback's value and subtracts 255, giving -255..256. Without a callback the
// result is always -255.
int random_value() {
    MusEngine& En = eng();
    uint32_t r = En.random_cb ? En.random_cb() : 0;
    return static_cast<int>(r & 0x1FF) - 255;
}

// The low two bits choose sine, ramp, square or random. In class 3, pos steps 4 entries of a
// 256-step table, so 64 positions make one cycle; a ramp at pos 10 gives i = 40 and 80 - 256 =
// -176. Other classes use 64 steps, where the ramp runs from -255 at i = 0 to 255 at i = 63.
int wave(int waveform, int pos) {
    const int w = waveform & 3;
    if (behaviour() == 3) {
        const int i = (pos * 4) & 255;
        switch (w) {
        case 0:
            return g_sine256[i];
        case 1:
            return i * 2 - 256;
        case 2:
            return i < 128 ? 256 : 0;
        default:
            return random_value();
        }
    }
    const int i = pos & 63;
    switch (w) {
    case 0: {
        const int q = i & 31;
        // q runs 0..31. Values up to 16 index the table directly, and larger ones reflect, so q =
        // 20 reads entry 12.
        const int v = kSine64Quarter[q <= 16 ? q : 32 - q];
        return i < 32 ? v : -v;
    }
    case 1:
        return -255 + i * 510 / 63;
    case 2:
        return i < 32 ? 255 : 0;
    default:
        return random_value();
    }
}

// The channel's pointer can still name a voice that has been freed or has ended; such voices count
// as absent.
MusVoice* live_voice(MusChannel& ch) {
    MusVoice* v = ch.voice;
    if (!v || (v->flags & (MUS_VOICE_FREE | MUS_VOICE_ENDED))) return nullptr;
    return v;
}

// Instrument numbers are 1-based. Zero, or a number above instrument_count, gives null.
const mus_instrument* instrument(int number) {
    const mus_song* s = eng().song;
    if (number < 1 || number > s->instrument_count) return nullptr;
    return &s->instruments[number - 1];
}

// last_volume is kept even with no voice, so a later note without an instrument, or a retrigger,
// reuses it.
void set_volume(MusChannel& ch, int volume) {
    volume = std::clamp(volume, 0, 128);
    ch.last_volume = volume;
    if (MusVoice* v = live_voice(ch)) mus_voice_set_volume(v, volume);
}

int current_volume(MusChannel& ch) {
    if (MusVoice* v = live_voice(ch)) return v->note_volume;
    return ch.last_volume;
}

void set_pan(MusChannel& ch, int pan) {
    ch.pan = std::clamp(pan, 0, 128);
    if (MusVoice* v = live_voice(ch)) v->pan = static_cast<uint8_t>(ch.pan);
}

// When the pitch range clamps the frequency, the period is recomputed from the clamped frequency
// so that period and base_freq stay consistent. A frequency clamped to zero gives the largest
// period.
void set_period(MusVoice* v, int64_t p) {
    const mus_song* s = eng().song;
    if (p < 1) p = 1;
    if (p > 0x7FFFFFFF) p = 0x7FFFFFFF;
    uint32_t f = static_cast<uint32_t>(kPeriodBase / static_cast<uint64_t>(p));
    uint32_t fc = std::clamp(f, s->pitch_min, s->pitch_max);
    v->base_freq = fc;
    v->period = fc == f ? static_cast<uint32_t>(p) : (fc ? kPeriodBase / fc : 0x7FFFFFFF);
}

// Volume slide step of D, N, W and the slides of K and L: the change for this
// tick, in units of unit.
int slide_delta(int p, bool first, int unit) {
    // An xF or Fy parameter is a fine slide that acts only on the first tick: 0x3F gives +3 units
    // then, and nothing on later ticks.
    const int x = p >> 4, y = p & 15;
    if (x > 0 && y == 0xF) return first ? unit * x : 0;
    if (y > 0 && x == 0xF) return first ? -unit * y : 0;
    // Only 0x0F, 0xF0 and songs with fast_slides also slide on the first tick; other parameters
    // slide only on later ticks.
    const bool normal_on_first = p == 0x0F || p == 0xF0 || eng().song->fast_slides;
    if (first && !normal_on_first) return 0;
    // With both nibbles set, class 3 does nothing, while other classes let the low nibble win:
    // 0x32 gives -2 units per tick.
    if (behaviour() == 3) {
        if (x && y) return 0;
        return x ? unit * x : -unit * y;
    }
    return y ? -unit * y : unit * x;
}

void volume_slide(MusChannel& ch, int p, bool first) {
    int d = slide_delta(p, first, 2);
    if (d) set_volume(ch, current_volume(ch) + d);
}

// read_group gives each letter a memory slot, with 0 meaning none, and a zero parameter reuses
// that slot's value. For H, U, R and Y a zero high nibble is taken from memory, and in class 3 so
// is a zero low nibble: memory 0x48 with parameter 0x03 gives 0x43. A non-zero parameter is stored
// in every slot b + 1 whose bit b is set in write_mask, so letters can share memory.
int resolve_param(MusChannel& ch, int letter, int p) {
    MusEngine& En = eng();
    const int l = letter - 1;
    const int g = En.read_group[l];
    const bool nibbles = letter == H || letter == U || letter == R || letter == Y;
    const int given = p;
    if (p == 0) {
        if (g) p = ch.memory[g];
    } else if (nibbles && g) {
        int m = ch.memory[g];
        int x = p >> 4, y = p & 15;
        if (!x) x = m >> 4;
        if (behaviour() == 3 && !y) y = m & 15;
        p = (x << 4) | y;
    }
    if (given != 0) {
        uint16_t mask = En.write_mask[l];
        for (int b = 0; b < 15; b++)
            if (mask & (1u << b)) ch.memory[b + 1] = static_cast<uint8_t>(p);
    }
    return p;
}

// Same lookup as resolve_param but without writing memory, so process_row can read an S parameter
// before the row's events play.
int peek_param(MusChannel& ch, int letter, int p) {
    const int g = eng().read_group[letter - 1];
    return (p == 0 && g) ? ch.memory[g] : p;
}

// Without an instrument number the channel's current one is reused, and nothing happens if none
// was ever set. The instrument's volume applies only when the event names one. The old voice is
// ended before the new one starts.
void start_note(int c, MusChannel& ch, int note, int inst_number) {
    const int number = inst_number ? inst_number : ch.instrument;
    if (!number) return;
    if (inst_number) ch.instrument = inst_number;
    const mus_instrument* ins = instrument(number);
    const int volume = (inst_number && ins) ? ins->volume : ch.last_volume;
    ch.note = note;
    ch.last_volume = volume;
    mus_voice_end(ch.voice);
    ch.voice = nullptr;
    if (ins) mus_voice_start(c, ins, note, volume, ch.pan);
    ch.trem_offset = 0;
    if (behaviour() < 3) {
        ch.vib_pos = 0;
        ch.trem_pos = 0;
    } else {
        ch.retrig_left = -1;
    }
    ch.tremor_muted = 0;
}

// In classes 1 and 2 a voice that has already advanced keeps its sample and only the volume
// changes. In class 3 a different instrument restarts the voice, carrying over the old frequency
// and period.
void change_instrument(int c, MusChannel& ch, int number) {
    const mus_instrument* ins = instrument(number);
    const int old = ch.instrument;
    ch.instrument = number;
    const int volume = ins ? ins->volume : 128;
    set_volume(ch, volume);
    MusVoice* v = live_voice(ch);
    if (!v || !ins || !ins->data) return;
    if (behaviour() < 3) {
        if (v->pos == 0 && v->frac == 0) {
            v->data = ins->data;
            v->instrument = ins;
            v->flags = static_cast<uint16_t>((v->flags & ~MUS_VOICE_LOOP) |
                                             (ins->looped ? MUS_VOICE_LOOP : 0));
            v->end = ins->looped ? ins->loop_end : ins->length;
            v->loop_len = ins->looped ? ins->loop_end - ins->loop_start : 0;
            v->loop_kind = -1;
        }
    } else if (number != old) {
        const uint32_t freq = v->base_freq, period = v->period;
        mus_voice_end(v);
        ch.voice = nullptr;
        if (MusVoice* nv = mus_voice_start(c, ins, ch.note, volume, ch.pan)) {
            nv->base_freq = freq;
            nv->period = period;
        }
    }
}

// Events play in stored order. An EFFECT event replaces the channel's single effect, so a later
// one on the same row overrides an earlier one. A zero note frequency leaves target_period at 0,
// which disables tone_portamento.
void play_events(int c, MusChannel& ch, const mus_event* ev, int count) {
    for (int i = 0; i < count; i++) {
        const mus_event& e = ev[i];
        switch (e.type) {
        case MUS_EV_NOTE:
            start_note(c, ch, e.a, e.b);
            break;
        case MUS_EV_PORTA: {
            if (e.b) change_instrument(c, ch, e.b);
            const mus_instrument* ins = instrument(ch.instrument);
            ch.target_note = e.a;
            uint32_t f = ins ? mus_note_frequency(ins->c4speed, e.a) : 0;
            ch.target_period = f ? std::max<uint32_t>(1, kPeriodBase / f) : 0;
            break;
        }
        case MUS_EV_INSTR:
            change_instrument(c, ch, e.b);
            break;
        case MUS_EV_CUT:
            mus_voice_end(ch.voice);
            ch.voice = nullptr;
            break;
        case MUS_EV_VOLUME:
            set_volume(ch, e.a);
            break;
        case MUS_EV_EFFECT:
            ch.effect = e.a;
            ch.param = resolve_param(ch, e.a, e.b);
            break;
        default:
            break;
        }
    }
}

// tick_length is 600000000 / tempo, so tempo 125 gives 4800000. tick_acc is rescaled by new rate /
// old rate so that a partly elapsed tick keeps its fraction across the change.
void set_tempo(int tempo) {
    MusEngine& En = eng();
    tempo = std::clamp(tempo, 32, 255);
    En.seq.tempo = tempo;
    En.seq.tick_length = 600000000u / static_cast<uint32_t>(tempo);
    const int64_t old_rate = En.tick_rate;
    En.tick_rate = (static_cast<int64_t>(En.frame_ms) * 1440000 << 16) / En.seq.tick_length;
    if (old_rate > 0) En.tick_acc = En.tick_acc * En.tick_rate / old_rate;
}

// Position advances by x only after the first tick. With a sine peak of 255, depth y = 8 and shift
// 5, 2040 >> 5 = 63 is added to the period as a modulation.
void vibrato(MusChannel& ch, MusVoice* v, int p, bool first, bool fine) {
    const int x = p >> 4, y = p & 15;
    if (!first) ch.vib_pos += x;
    int shift = (eng().song->deep_vibrato ? 4 : 5) + (fine ? 2 : 0);
    if (v) mus_voice_add_mod(v, MUS_MOD_PERIOD_ADD, (wave(ch.vib_wave, ch.vib_pos) * y) >> shift);
}

// Moves the period 4 * p per later tick toward the target without overshooting. Class 3 clears the
// target on arrival, so a following G does nothing until a new PORTA event.
void tone_portamento(MusChannel& ch, MusVoice* v, int p, bool first) {
    if (!v || !ch.target_period) return;
    if (!first) {
        int64_t period = v->period, target = ch.target_period;
        const int64_t step = 4 * static_cast<int64_t>(p);
        period =
            period < target ? std::min(period + step, target) : std::max(period - step, target);
        set_period(v, period);
        if (period == target && behaviour() == 3) ch.target_period = 0;
    }
    if (ch.glissando && behaviour() == 2 && v->instrument && v->base_freq) {
        // Round the sounding pitch to the nearest note of the instrument.
        uint32_t best = 0;
        // best_d of -1 marks no candidate yet, and strict < keeps the lowest note on a tie. The
        // ratio is 16.16 fixed point against the voice's base frequency.
        int64_t best_d = -1;
        for (int n = 0; n < 128; n++) {
            uint32_t f = mus_note_frequency(v->instrument->c4speed, n);
            int64_t d = std::abs(static_cast<int64_t>(f) - v->base_freq);
            if (best_d < 0 || d < best_d) {
                best_d = d;
                best = f;
            }
        }
        mus_voice_add_mod(v, MUS_MOD_FREQ_RATIO,
                          static_cast<int32_t>((static_cast<uint64_t>(best) << 16) / v->base_freq));
    }
}

void retrigger(int c, MusChannel& ch, int p) {
    const int x = p >> 4;
    int y = p & 15;
    if (y == 0) {
        if (behaviour() < 3) return;
        y = 1;
    }
    // A retrig_left of -1 means unarmed: the first call arms it to y - 1 and does not trigger.
    // With y = 3, after arming, the counter drops 2 to 1 to 0 and the third call triggers and
    // re-arms it.
    if (ch.retrig_left < 0) {
        ch.retrig_left = y - 1;
        return;
    }
    if (ch.retrig_left > 0) {
        ch.retrig_left--;
        return;
    }
    // A live voice restarts from the start of its sample; with no live voice a new one is started
    // from the channel's instrument.
    MusVoice* v = live_voice(ch);
    if (v) {
        v->pos = 0;
        v->frac = 0;
        v->loop_kind = -1;
    } else if (const mus_instrument* ins = instrument(ch.instrument)) {
        mus_voice_start(c, ins, ch.note, ch.last_volume, ch.pan);
    }
    // x chooses the volume change, and 0 or 8 leave it as it is. set_volume clamps the result, so
    // 100 with x = 0xF doubles to 200 and is set as 128.
    int vol = current_volume(ch);
    switch (x) {
    case 1:
        vol -= 2;
        break;
    case 2:
        vol -= 4;
        break;
    case 3:
        vol -= 8;
        break;
    case 4:
        vol -= 16;
        break;
    case 5:
        vol -= 32;
        break;
    case 6:
        vol = vol * 2 / 3;
        break;
    case 7:
        vol = vol / 2;
        break;
    case 9:
        vol += 2;
        break;
    case 0xA:
        vol += 4;
        break;
    case 0xB:
        vol += 8;
        break;
    case 0xC:
        vol += 16;
        break;
    case 0xD:
        vol += 32;
        break;
    case 0xE:
        vol = vol * 3 / 2;
        break;
    case 0xF:
        vol = vol * 2;
        break;
    default:
        break;
    }
    set_volume(ch, vol);
    ch.retrig_left = y - 1;
}

// Class 3 keeps the loop start and count per channel, other classes one pair in the sequencer. y =
// 0 marks the start. With y = 2 the first hit sets the count and jumps, the second jumps, and the
// third falls through, so the loop body plays three times.
void pattern_loop(MusChannel& ch, int y) {
    MusSequencer& q = eng().seq;
    if (behaviour() == 3) {
        if (y == 0) {
            ch.loop_row = q.row;
        } else if (ch.loop_count == 0) {
            ch.loop_count = y;
            q.loop_jump = ch.loop_row;
        } else if (--ch.loop_count > 0) {
            q.loop_jump = ch.loop_row;
        }
        return;
    }
    if (y == 0) {
        q.loop_row = q.row;
        q.loop_row_set = 1;
        return;
    }
    // In class 1 a loop with no start marked loops from its own row.
    if (behaviour() == 1 && !q.loop_row_set) {
        q.loop_row = q.row;
        q.loop_row_set = 1;
    }
    if (q.loop_count == 0) {
        q.loop_count = y;
        q.loop_jump = q.loop_row;
    } else if (--q.loop_count > 0) {
        q.loop_jump = q.loop_row;
    } else if (behaviour() == 2 && q.row > 62) {
        q.loop_row = 0;
    }
}

// Runs only on a channel's first tick. In classes 1 and 2, setting bit 2 of y for 0x3 and 0x4
// keeps the waveform position instead of resetting it.
void special(int c, MusChannel& ch, int p) {
    (void)c;
    MusSequencer& q = eng().seq;
    const int x = p >> 4, y = p & 15;
    const int cls = behaviour();
    switch (x) {
    case 0x1:
        if (cls == 2) ch.glissando = y != 0;
        break;
    case 0x3:
        ch.vib_wave = y & 3;
        if (cls < 3 && !(y & 4)) ch.vib_pos = 0;
        break;
    case 0x4:
        ch.trem_wave = y & 3;
        if (cls < 3 && !(y & 4)) ch.trem_pos = 0;
        break;
    case 0x5:
        if (y < 4) ch.panb_wave = y;
        break;
    case 0x6:
        if (cls == 3) {
            // Lengthens the current row by y ticks. row_extra lets rows repeated by a pattern
            // delay last just as long.
            q.ticks_left += y;
            q.row_extra += y;
        }
        break;
    case 0x8:
        set_pan(ch, 8 * y);
        break;
    case 0xA:
        if (cls == 3) ch.high_offset = y;
        break;
    case 0xB:
        pattern_loop(ch, y);
        break;
    case 0xC:
        // cut_tick of -1 disables the cut. effect_tick compares it with row_tick on later ticks
        // only, so in class 3 y = 0 cuts on tick 1.
        ch.cut_tick = y ? y : (cls == 3 ? 1 : -1);
        break;
    case 0xE:
        if (cls == 3) {
            // Class 3 ignores a new delay while one is pending; other classes overwrite it.
            if (q.pattern_delay == 0) q.pattern_delay = y;
        } else {
            q.pattern_delay = y;
        }
        break;
    default:
        break;
    }
}

// Acts only on a voice that has not advanced yet. The offset is p * 256, and in class 3
// high_offset * 65536 is added: p = 0x10 with high offset 1 gives 4096 + 65536 = 69632. Past the
// end, a looped voice wraps into its loop when load_mode is non-zero; otherwise the voice ends.
void sample_offset(MusChannel& ch, int p) {
    MusVoice* v = live_voice(ch);
    if (!v || v->pos != 0 || v->frac != 0) return;
    uint64_t off = static_cast<uint64_t>(p) * 256;
    if (behaviour() == 3) off += static_cast<uint64_t>(ch.high_offset) * 65536;
    if (off < v->end) {
        v->pos = static_cast<uint32_t>(off);
    } else if ((v->flags & MUS_VOICE_LOOP) && eng().song->load_mode != 0) {
        v->pos = v->end - v->loop_len + static_cast<uint32_t>((off - v->end) % v->loop_len);
    } else {
        mus_voice_end(v);
        return;
    }
    v->loop_kind = -1;
}

// Uses the same fine-slide rules as slide_delta with steps of 2. x moves the pan down and y moves
// it up, and a parameter with both nibbles set does nothing on later ticks.
void pan_slide(MusChannel& ch, int p, bool first) {
    const int x = p >> 4, y = p & 15;
    if (x > 0 && y == 0xF) {
        if (first) set_pan(ch, ch.pan - 2 * x);
        return;
    }
    if (y > 0 && x == 0xF) {
        if (first) set_pan(ch, ch.pan + 2 * y);
        return;
    }
    if (first && !eng().song->fast_slides) return;
    if (x && !y) set_pan(ch, ch.pan - 2 * x);
    if (y && !x) set_pan(ch, ch.pan + 2 * y);
}

// Effect work of one tick for one channel; first is its first tick.
void effect_tick(int c, MusChannel& ch, bool first) {
    MusEngine& En = eng();
    MusSequencer& q = En.seq;
    const int cls = behaviour();
    MusVoice* v = live_voice(ch);
    // Modulations are rebuilt every tick: the count is cleared here and the effects below add to
    // it.
    if (v) v->mod_count = 0;
    const int p = ch.param, x = p >> 4, y = p & 15;
    const int eff = ch.effect;

    // The tremor mute is undone as soon as the channel's effect is no longer I.
    if (eff != I && ch.tremor_muted) {
        ch.tremor_muted = 0;
        if (v) mus_voice_set_volume(v, v->note_volume);
    }
    if (eff != Y) ch.panb_offset = 0;

    if (!first && ch.cut_tick == q.row_tick) {
        mus_voice_end(ch.voice);
        ch.voice = nullptr;
        v = nullptr;
    }

    switch (eff) {
    case A:
        if (first && p) {
            // Adjusts the ticks left by the change in speed, keeping at least 1, so the current
            // row ends at the new speed.
            q.ticks_left = std::max(1, q.ticks_left + p - q.speed);
            q.speed = p;
        }
        break;
    case B:
        if (first) q.jump_order = p;
        break;
    case C:
        if (first) {
            // The row is read as two decimal digits, so 0x32 means row 32. Rows above 63 become 0.
            int row = x * 10 + y;
            q.break_row = row > 63 ? 0 : row;
        }
        break;
    case D:
        volume_slide(ch, p, first);
        break;
    case E:
    case F: {
        if (!v) break;
        const int sign = eff == E ? 1 : -1;
        int64_t delta = 0;
        // Fy moves by 4 * y and Ey by y, both only on the first tick. Other values move by 4 * p
        // on each later tick. E raises the period and F lowers it.
        if (p >= 0xF0)
            delta = first ? 4 * (p & 15) : 0;
        else if (p >= 0xE0)
            delta = first ? (p & 15) : 0;
        else
            delta = first ? 0 : 4 * p;
        if (delta) set_period(v, static_cast<int64_t>(v->period) + sign * delta);
        break;
    }
    case G:
        tone_portamento(ch, v, p, first);
        break;
    case H:
    case U:
        if (first && cls == 3 && v && v->pos == 0 && v->frac == 0) ch.vib_pos = 0;
        vibrato(ch, v, p, first, eff == U);
        break;
    case I: {
        // Alternates x + 1 ticks on with y + 1 ticks off, so 0x21 gives 3 on and 2 off. From the
        // zeroed state the first call toggles it on.
        if (ch.tremor_left <= 0) {
            ch.tremor_on = !ch.tremor_on;
            ch.tremor_left = ch.tremor_on ? x + 1 : y + 1;
        }
        ch.tremor_left--;
        if (v) {
            mus_voice_set_volume(v, v->note_volume);
            if (!ch.tremor_on) v->voice_volume = 0;
        }
        ch.tremor_muted = !ch.tremor_on;
        break;
    }
    case J: {
        // Cycles through the base pitch, +x and +y semitones by row_tick modulo 3, as ratios read
        // at offset 60 of mus_note_table.
        const int k = q.row_tick % 3;
        const int semis = k == 1 ? x : k == 2 ? y : 0;
        if (v && semis)
            mus_voice_add_mod(v, MUS_MOD_FREQ_RATIO,
                              static_cast<int32_t>(mus_note_table[60 + semis]));
        break;
    }
    case K: {
        // K and L drive vibrato and portamento with the H and G memory, not with their own
        // parameter. In classes 1 and 2, K skips fine slides; L skips any parameter with an F
        // nibble except 0xFF.
        vibrato(ch, v, ch.memory[En.read_group[H - 1]], first, false);
        const bool fine = x && y && (x == 0xF || y == 0xF);
        if (!(cls < 3 && fine)) volume_slide(ch, p, first);
        break;
    }
    case L: {
        tone_portamento(ch, v, ch.memory[En.read_group[G - 1]], first);
        const bool f_nibble = (x == 0xF || y == 0xF) && p != 0xFF;
        if (!f_nibble) volume_slide(ch, p, first);
        break;
    }
    case M:
        if (first && cls == 3) ch.chan_volume = std::min(p, 64) * 2;
        break;
    case N:
        if (cls == 3)
            ch.chan_volume = std::clamp(ch.chan_volume + slide_delta(p, first, 2), 0, 128);
        break;
    case O:
        if (first) sample_offset(ch, p);
        break;
    case P:
        pan_slide(ch, p, first);
        break;
    case Q:
        retrigger(c, ch, p);
        break;
    case R: {
        if (!first) ch.trem_pos += x;
        // The depth is wave * y >> 6. Class 3 adds it as a volume modulation; other classes store
        // it in trem_offset.
        const int val = (wave(ch.trem_wave, ch.trem_pos) * y) >> 6;
        if (cls == 3) {
            if (v) mus_voice_add_mod(v, MUS_MOD_VOLUME_ADD, val);
        } else {
            ch.trem_offset = val;
        }
        break;
    }
    case S:
        if (first) special(c, ch, p);
        break;
    case T:
        if (first) {
            // On the first tick the tempo is set only if p is at least 32 in class 3 or 33
            // otherwise. On later ticks in class 3, T0y slides the tempo down by y and T1y slides
            // it up by y.
            if (p >= (cls == 3 ? 32 : 33)) set_tempo(p);
        } else if (cls == 3 && x == 0) {
            set_tempo(std::max(32, q.tempo - y));
        } else if (cls == 3 && x == 1) {
            set_tempo(std::min(255, q.tempo + y));
        }
        break;
    case V:
        if (first) {
            // In classes other than 3 the 0..64 value is doubled and held in pending_global, which
            // seq_tick applies at the start of the next tick.
            if (cls == 3)
                q.song_volume = std::min(p, 128);
            else
                q.pending_global = std::min(p, 64) * 2;
        }
        break;
    case W:
        if (cls == 3) q.song_volume = std::clamp(q.song_volume + slide_delta(p, first, 1), 0, 128);
        break;
    case X:
        if (first && cls == 3) set_pan(ch, p / 2);
        break;
    case Y:
        if (cls == 3) {
            int value;
            // The random waveform draws a new value every x ticks and holds it in between; the
            // other waveforms advance their position by x.
            if ((ch.panb_wave & 3) == 3) {
                if (!first && --ch.panb_rand_left <= 0) {
                    ch.panb_value = random_value();
                    ch.panb_rand_left = x;
                }
                value = ch.panb_value;
            } else {
                if (!first) ch.panb_pos += x;
                value = wave(ch.panb_wave, ch.panb_pos);
            }
            ch.panb_offset = (value * y) >> 6;
        }
        break;
    default:
        break;
    }
}

// Clears bit 0, without which mus_seq_subtick does nothing, and sets bit 2, which enter_position
// also sets when the song loops.
void stop_song() {
    MusEngine& En = eng();
    En.play_flags = static_cast<uint8_t>((En.play_flags & ~1) | 4);
}

// Negative order entries are not patterns; gives the index of the first entry that is one, or -1.
int first_pattern_order() {
    const mus_song* s = eng().song;
    for (int i = 0; i < s->order_count; i++)
        if (s->orders[i] >= 0) return i;
    return -1;
}

void reposition(MusChannel& ch, const mus_pattern* pat, int c, int row) {
    ch.ev = nullptr;
    ch.ev_left = 0;
    ch.next_row = 64;
    if (!pat || !pat->stream[c]) return;
    const mus_event* e = pat->stream[c];
    int n = pat->count[c];
    int r = 0;
    // Each event's rows field is its distance from the previous event, and events before the
    // target row are skipped without being played. With distances 0, 4, 4 and target row 5, the
    // first two end at rows 0 and 4, so next_row becomes 8.
    while (n > 0 && r + e->rows < row) {
        r += e->rows;
        e++;
        n--;
    }
    if (n > 0) {
        ch.ev = e;
        ch.ev_left = n;
        ch.next_row = r + e->rows;
    }
}

// Enters an order entry and row: skips markers, restarts after the end of the
// order list, repositions the channel streams and detects a song loop.
void enter_position(int order, int row) {
    MusEngine& En = eng();
    const mus_song* s = En.song;
    MusSequencer& q = En.seq;
    // Entries of -2 are stepped over. Any other negative entry, or a position past the end,
    // restarts at the first pattern; if there is none, the sequencer is invalidated and stopped.
    while (order >= 0 && order < s->order_count && s->orders[order] == -2)
        order++;
    if (order < 0 || order >= s->order_count || s->orders[order] < 0) {
        order = first_pattern_order();
        if (order < 0) {
            q.valid = 0;
            stop_song();
            return;
        }
    }
    row = std::clamp(row, 0, 63);
    q.order = order;
    q.pattern = s->orders[order];
    q.row = row;
    // A pattern index outside pattern_count leaves every channel with no events, with next_row at
    // 64.
    const mus_pattern* pat = q.pattern < s->pattern_count ? &s->patterns[q.pattern] : nullptr;
    for (int c = 0; c < MUS_CHANNELS; c++)
        reposition(En.channels[c], pat, c, row);
    // visited holds a 64-bit row mask per order. Reaching a row already visited counts as a song
    // loop: bit 2 is set, the map is cleared, and playback stops unless bit 1 is set.
    const uint64_t bit = 1ull << row;
    if (En.visited[order] & bit) {
        En.play_flags |= 4;
        std::memset(En.visited, 0,
                    sizeof(uint64_t) * static_cast<size_t>(std::max(1, s->order_count)));
        if (!(En.play_flags & 2)) En.play_flags &= static_cast<uint8_t>(~1);
    }
    En.visited[order] |= bit;
}

void end_of_row() {
    MusEngine& En = eng();
    MusSequencer& q = En.seq;
    q.ticks_left = q.speed;
    q.row_tick = 0;
    if (q.pattern_delay > 0) {
        // A repeated row lasts as long as the row itself, extra ticks included.
        q.ticks_left += q.row_extra;
        q.pattern_delay--;
        q.repeat_row = 1;
        return;
    }
    q.row_extra = 0;
    q.repeat_row = 0;
    int order = q.order, row;
    // Unmarks the rows being looped over, so that replaying them is not taken as a song loop.
    if (q.loop_jump >= 0) {
        row = q.loop_jump;
        for (int r = row; r <= q.row; r++)
            En.visited[order] &= ~(1ull << r);
    } else if (q.jump_order >= 0 || q.break_row >= 0) {
        // B alone goes to row 0 of its order; C alone goes to the next order at the break row.
        order = q.jump_order >= 0 ? q.jump_order : order + 1;
        row = q.break_row >= 0 ? q.break_row : 0;
    } else {
        row = q.row + 1;
        if (row > 63) {
            row = 0;
            order++;
        }
    }
    q.loop_jump = -1;
    q.jump_order = -1;
    q.break_row = -1;
    enter_position(order, row);
}

void process_row() {
    MusEngine& En = eng();
    MusSequencer& q = En.seq;
    const int cls = behaviour();
    for (int c = 0; c < En.channels_played; c++) {
        MusChannel& ch = En.channels[c];
        // Classes 1 and 2 keep volumes below 64 on this scale.
        if (cls < 3) {
            if (ch.last_volume == 64) ch.last_volume = 63;
            if (MusVoice* v = live_voice(ch); v && v->note_volume == 64)
                mus_voice_set_volume(v, 63);
        }
        ch.effect = 0;
        ch.param = 0;
        ch.note_delay = -1;
        ch.cut_tick = -1;
        if (ch.ev_left > 0 && ch.next_row == q.row) {
            const mus_event* first = ch.ev;
            // Events after the first with a distance of 0 belong to the same row and are taken
            // together.
            int n = 1;
            while (n < ch.ev_left && first[n].rows == 0)
                n++;
            ch.ev += n;
            ch.ev_left -= n;
            ch.next_row = ch.ev_left > 0 ? q.row + ch.ev->rows : 64;
            int delay = 0;
            bool skip = false;
            // A note delay in an S parameter is found before anything plays. SD0 becomes a delay
            // of 1 tick in class 3, and in other classes it drops the row's events.
            for (int i = 0; i < n; i++)
                if (first[i].type == MUS_EV_EFFECT && first[i].a == S) {
                    int p = peek_param(ch, S, first[i].b);
                    if ((p >> 4) == 0xD) {
                        delay = p & 15;
                        if (delay == 0) {
                            if (cls == 3)
                                delay = 1;
                            else
                                skip = true;
                        }
                    }
                }
            if (skip) {
                // The channel's events of this row are not played.
            } else if (delay > 0) {
                ch.delayed = first;
                ch.delayed_count = n;
                ch.note_delay = delay;
            } else {
                play_events(c, ch, first, n);
            }
        }
        effect_tick(c, ch, true);
    }
}

void later_tick() {
    MusEngine& En = eng();
    MusSequencer& q = En.seq;
    for (int c = 0; c < En.channels_played; c++) {
        MusChannel& ch = En.channels[c];
        bool first = false;
        // Delayed events play on the tick equal to the delay, never during a pattern-delay repeat,
        // and that tick counts as a first tick for the effects.
        if (ch.note_delay > 0 && ch.note_delay == q.row_tick && !q.repeat_row) {
            ch.note_delay = -1;
            play_events(c, ch, ch.delayed, ch.delayed_count);
            first = true;
        }
        effect_tick(c, ch, first);
    }
}

void seq_tick() {
    MusEngine& En = eng();
    MusSequencer& q = En.seq;
    if (!q.valid) {
        stop_song();
        return;
    }
    if (q.pending_global >= 0) {
        q.global_volume = q.pending_global;
        q.pending_global = -1;
    }
    if (q.ticks_left <= 0) {
        end_of_row();
        // end_of_row can stop the song through enter_position, in which case this tick does no
        // channel work.
        if (!(En.play_flags & 1)) return;
    }
    if (q.row_tick == 0 && !q.repeat_row)
        process_row();
    else
        later_tick();
    q.row_tick++;
    q.ticks_left--;
}

} // namespace

void mus_seq_reset() {
    build_tables();
    MusEngine& En = eng();
    const mus_song* s = En.song;
    MusSequencer& q = En.seq;
    std::memset(&q, 0, sizeof q);
    // The divided speed is raised to at least 1, so every row lasts at least one tick.
    q.speed = std::max<int>(1, static_cast<int>(s->speed / 6));
    q.tempo = s->initial_tempo;
    q.tick_length = s->tick_length;
    q.ticks_left = q.speed;
    q.break_row = -1;
    q.jump_order = -1;
    q.pending_global = -1;
    q.global_volume = s->global_volume;
    q.song_volume = 128;
    q.master_volume = s->master_volume;
    q.loop_jump = -1;
    q.valid = 1;
    for (int c = 0; c < MUS_CHANNELS; c++) {
        MusChannel& ch = En.channels[c];
        std::memset(&ch, 0, sizeof ch);
        ch.chan_volume = s->chan_volume[c];
        ch.pan = s->chan_pan[c];
        ch.off = s->chan_off[c];
        ch.note_delay = -1;
        ch.cut_tick = -1;
        ch.next_row = 64;
    }
    std::memset(En.visited, 0, sizeof(uint64_t) * static_cast<size_t>(std::max(1, s->order_count)));
    En.tick_rate = (static_cast<int64_t>(En.frame_ms) * 1440000 << 16) / q.tick_length;
    En.tick_acc = 0;
    En.frames_left = 0;
    int order = first_pattern_order();
    if (order < 0) {
        q.valid = 0;
        return;
    }
    enter_position(order, 0);
}

// The sequencer ticks on every sixth sub-tick, while subticks counts all of them.
void mus_seq_subtick() {
    MusEngine& En = eng();
    if (!En.song || !(En.play_flags & 1)) return;
    En.seq.subticks++;
    if (En.seq.sub_tick == 0) seq_tick();
    En.seq.sub_tick = (En.seq.sub_tick + 1) % 6;
}

void mus_seq_jump(int order, int row) {
    MusEngine& En = eng();
    if (!En.song) return;
    // Clears pending jumps, delays and the visited map so that the jump target is not taken as a
    // song loop.
    En.seq.ticks_left = En.seq.speed;
    En.seq.row_tick = 0;
    En.seq.sub_tick = 0;
    En.seq.repeat_row = 0;
    En.seq.pattern_delay = 0;
    En.seq.loop_jump = En.seq.jump_order = En.seq.break_row = -1;
    std::memset(En.visited, 0,
                sizeof(uint64_t) * static_cast<size_t>(std::max(1, En.song->order_count)));
    enter_position(order, row);
}
