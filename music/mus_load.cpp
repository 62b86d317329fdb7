// Music engine song loader. Reads an S3M module image and compiles it into a
// song record in the caller's pool: song settings and behaviour class, the
// channel map and default pans, the order list, the effect memory table of the
// class, signed 8-bit instruments and, per pattern, one event stream for each
// engine channel. Every count, parapointer, length and loop point is checked
// against the image: what points outside is dropped or clipped. All blocks of
// a load are temporary until the load succeeds, and rolled back on failure.
#include "music/mus_load.h"

#include "music/mus_pool.h"
#include "toolkit/wt_io.h"

#include <algorithm>
#include <cstring>

namespace {

// Reads a 16-bit little-endian value: bytes 0x34 0x12 give 0x1234.
uint16_t rd16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
// Reads a 32-bit little-endian value, low byte first.
uint32_t rd32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Maps an effect letter 'A'..'Z' to its index 0..25 in the memory tables.
constexpr int letter(char c) {
    return c - 'A';
}

// Effect memory tables of the three behaviour classes.
mus_memory_table make_table(int behaviour) {
    // Letters left out of a class keep read 0 and write 0, since the table starts zeroed.
    mus_memory_table t{};
    // Class 3 gives each of the 14 groups its own memory slot. Group g reads slot g+1 and writes
    // bit 1<<g, so read value r always matches write bit 1<<(r-1). For example, E, F and G share
    // group 1: they read slot 2 and write bit 2.
    if (behaviour == 3) {
        const char* groups[] = {"D", "EFG", "HU", "I", "J", "N", "O",
                                "P", "Q",   "R",  "S", "T", "W", "Y"};
        for (int g = 0; g < 14; g++)
            for (const char* c = groups[g]; *c; c++) {
                t.read[letter(*c)] = static_cast<uint8_t>(g + 1);
                t.write[letter(*c)] = static_cast<uint16_t>(1u << g);
            }
        return t;
    }
    const char* shared = behaviour == 1 ? "DEFJQRS" : "DEFIJQRS";
    for (const char* c = shared; *c; c++)
        t.read[letter(*c)] = 1;
    t.read[letter('G')] = 2;
    t.read[letter('H')] = 3;
    t.read[letter('U')] = 3;
    if (behaviour == 2) t.read[letter('O')] = 4;
    // Every letter writes slot 1. G also writes slot 2, H and U write only slot 3 (bit 4), and
    // class 2's O writes slots 1 and 4.
    for (int l = 0; l < 26; l++)
        t.write[l] = 1;
    t.write[letter('G')] = 1 | 2;
    t.write[letter('H')] = 4;
    t.write[letter('U')] = 4;
    if (behaviour == 2) t.write[letter('O')] = 1 | 8;
    return t;
}

struct Loader {
    const uint8_t* d;
    size_t size;
    mus_pool* pool;

    void* alloc(size_t n, size_t align = 8) { return mus_pool_alloc(pool, n ? n : 1, align, 1); }
    // Bounds check that never computes off+n, so it cannot overflow. With size 100 and off 98, n 2
    // passes and n 3 fails.
    bool has(size_t off, size_t n) const { return off <= size && n <= size - off; }
};

// One decoded cell of a pattern row.
struct Cell {
    // `what` is the packed byte: its low 5 bits are the scan channel, 0x20 means note and
    // instrument follow, 0x40 volume, 0x80 command and parameter.
    uint8_t present, note, inst, vol, cmd, param, what;
};

// Decodes the 64 rows of a packed pattern. Counts the events per engine
// channel, and writes them when out is given.
void decode_pattern(const Loader& L, size_t off, const int8_t* chmap, uint16_t counts[32],
                    mus_event* const* out) {
    // Both the counting pass and the writing pass run over the same bytes, so the counts match the
    // layout of the writing pass. last_row holds each engine channel's row of its previous event,
    // and pos is its write cursor.
    int last_row[32] = {};
    uint16_t pos[32] = {};
    std::memset(counts, 0, 32 * sizeof(uint16_t));
    // An offset of 0 or an image too short for the 2-byte field at the pattern start gives an
    // empty pattern. That field is skipped and never read.
    if (off == 0 || !L.has(off, 2)) return;
    size_t p = off + 2;
    // Stops after 64 rows or at the image end.
    for (int row = 0; row < 64 && p < L.size; row++) {
        Cell cells[32];
        std::memset(cells, 0, sizeof cells);
        // A cell cut off by the image end is dropped. The row's finished cells are still emitted,
        // then decoding stops.
        bool truncated = false;
        while (true) {
            if (p >= L.size) {
                truncated = true;
                break;
            }
            uint8_t what = L.d[p++];
            if (what == 0) break;
            Cell c{};
            c.present = 1;
            c.what = what;
            c.note = 255;
            if (what & 0x20) {
                if (!L.has(p, 2)) {
                    truncated = true;
                    break;
                }
                c.note = L.d[p];
                c.inst = L.d[p + 1];
                p += 2;
            }
            if (what & 0x40) {
                if (!L.has(p, 1)) {
                    truncated = true;
                    break;
                }
                c.vol = L.d[p++];
            }
            if (what & 0x80) {
                if (!L.has(p, 2)) {
                    truncated = true;
                    break;
                }
                c.cmd = L.d[p];
                c.param = L.d[p + 1];
                p += 2;
            }
            // A later cell for the same scan channel in one row replaces the earlier one.
            cells[what & 31] = c;
        }
        for (int sc = 0; sc < 32; sc++) {
            const Cell& c = cells[sc];
            if (!c.present || chmap[sc] < 0) continue;
            int ch = chmap[sc];
            mus_event evs[4];
            int n = 0;
            bool has_note = false;
            uint8_t note = 0;
            if (c.what & 0x20) {
                if (c.note < 254) {
                    // The high nibble is the octave and the low nibble the semitone: 0x45 gives
                    // 4×12+5+12 = 65. Semitones 12..15 and notes of 128 or more are dropped. 254
                    // is a cut and 255 (also the default) means no note.
                    int oct = c.note >> 4, semi = c.note & 15;
                    int en = oct * 12 + semi + 12;
                    if (semi < 12 && en < 128) {
                        has_note = true;
                        note = static_cast<uint8_t>(en);
                    }
                }
                // Command 7 or 12 turns the note into a portamento target instead of a new note.
                bool porta = (c.what & 0x80) && (c.cmd == 7 || c.cmd == 12);
                if (has_note)
                    evs[n++] = {0, porta ? MUS_EV_PORTA : MUS_EV_NOTE, note, c.inst};
                else if (c.note == 254)
                    evs[n++] = {0, MUS_EV_CUT, 0, 0};
                // An instrument without a playable note becomes its own event. A note event
                // already carries the instrument.
                if (!has_note && c.inst) evs[n++] = {0, MUS_EV_INSTR, 0, c.inst};
            }
            // Volume is clamped to 64 and doubled, giving 0..128.
            if (c.what & 0x40)
                evs[n++] = {0, MUS_EV_VOLUME, static_cast<uint8_t>(std::min<int>(c.vol, 64) * 2),
                            0};
            if ((c.what & 0x80) && c.cmd >= 1 && c.cmd <= 26)
                evs[n++] = {0, MUS_EV_EFFECT, c.cmd, c.param};
            for (int i = 0; i < n; i++) {
                // rows is the distance from this channel's previous event. Events at rows 3 and 10
                // store 3 and 7, and further events in the same row store 0.
                evs[i].rows = static_cast<uint8_t>(row - last_row[ch]);
                last_row[ch] = row;
                if (out) out[ch][pos[ch]++] = evs[i];
                counts[ch]++;
            }
        }
        if (truncated) break;
    }
}

mus_song* compile(Loader& L, int load_mode) {
    const uint8_t* d = L.d;
    // Any allocation failure returns null, and mus_load_s3m then rolls back every block taken so
    // far.
    auto* song = static_cast<mus_song*>(L.alloc(sizeof(mus_song)));
    if (!song) return nullptr;
    std::memset(song, 0, sizeof *song);
    song->name = static_cast<char*>(L.alloc(28, 1));
    if (!song->name) return nullptr;
    std::memcpy(song->name, d, 28);

    uint16_t version = rd16(d + 0x28);
    uint16_t flags = rd16(d + 0x26);
    // Version picks the behaviour class: below 0x1310 gives 1, below 0x1400 gives 2, otherwise 3.
    // For example, 0x1320 gives class 2.
    int behaviour = version < 0x1310 ? 1 : version < 0x1400 ? 2 : 3;
    song->version = version;
    song->flags = flags;
    song->behaviour = static_cast<uint8_t>(behaviour);
    song->load_mode = static_cast<uint8_t>(load_mode);
    // Byte 0x33 packs the stereo bit (0x80) with a 7-bit master volume.
    song->master_volume = d[0x33] & 0x7F;
    song->stereo = (d[0x33] & 0x80) ? 1 : 0;
    song->global_volume = static_cast<uint8_t>(std::min<int>(d[0x30], 64) * 2);
    // Fast slides come from flag 64, or from version 0x1300 alone.
    song->fast_slides = ((flags & 64) || version == 0x1300) ? 1 : 0;
    song->amiga_limits = (flags & 16) ? 1 : 0;
    song->deep_vibrato = (flags & 1) ? 1 : 0;
    // A speed of 0 becomes 6 and a tempo below 32 becomes 125. Speed is stored ×6 (6 gives 36),
    // and tempo 125 gives a tick length of 600000000/125 = 4800000.
    int speed = d[0x31] ? d[0x31] : 6;
    int tempo = d[0x32] >= 32 ? d[0x32] : 125;
    song->initial_tempo = static_cast<uint8_t>(tempo);
    song->speed = static_cast<uint32_t>(speed * 6);
    song->tick_length = 600000000u / static_cast<uint32_t>(tempo);
    // Pitch limits come from the Amiga flag, otherwise from version and load mode. Class 3 is
    // unlimited.
    if (song->amiga_limits) {
        song->pitch_min = 1068288;
        song->pitch_max = 8088576;
    } else if (version < 0x1400) {
        song->pitch_min = load_mode == 0 ? 111360 : 110848;
        song->pitch_max = load_mode == 0 ? 57265920 : 57267712;
    } else {
        song->pitch_min = 0;
        song->pitch_max = 0xFFFFFFFFu;
    }

    // Counts and the tables that follow the orders, clipped to the image.
    size_t order_count = rd16(d + 0x20);
    size_t ins_count = rd16(d + 0x22);
    size_t pat_count = rd16(d + 0x24);
    // The instrument parapointers follow the order bytes at 0x60, and the pattern parapointers and
    // pan bytes follow them. Each count is clipped to whole entries inside the image: a 0x70-byte
    // image with 20 orders keeps 16.
    size_t ins_table = 0x60 + order_count;
    size_t pat_table = ins_table + 2 * ins_count;
    size_t pan_table = pat_table + 2 * pat_count;
    size_t orders_present = std::min(order_count, L.size - 0x60);
    size_t ins_present = L.size > ins_table ? std::min(ins_count, (L.size - ins_table) / 2) : 0;
    size_t pat_present = L.size > pat_table ? std::min(pat_count, (L.size - pat_table) / 2) : 0;

    // Channel map and default pans.
    int8_t chmap[32];
    song->channel_count = 32;
    for (int c = 0; c < 32; c++) {
        // Class 3 maps scan channels one-to-one and keeps the off bit. In classes 1 and 2 a
        // disabled setting or type 31 leaves the channel unmapped, and otherwise the low 5 bits
        // name the engine channel. Two scan channels of the same type therefore feed one engine
        // channel.
        uint8_t setting = d[0x40 + c];
        song->chan_volume[c] = 128;
        if (behaviour == 3) {
            chmap[c] = static_cast<int8_t>(c);
            song->chan_off[c] = (setting & 0x80) ? 1 : 0;
            song->chan_pan[c] = 64;
        } else {
            int type = setting & 31;
            chmap[c] = ((setting & 0x80) || type == 31) ? -1 : static_cast<int8_t>(type);
            // Default pans are set by scan index: the first 8 get 0 or 24, the next 8 get 128 or
            // 96 (load mode 0 takes the first values), and the rest get 64.
            song->chan_pan[c] = c < 8    ? (load_mode == 0 ? 0 : 24)
                                : c < 16 ? (load_mode == 0 ? 128 : 96)
                                         : 64;
        }
    }
    // Only class 2 from version 0x1320 uses the pan bytes, and only when all 32 are inside the
    // image. Bit 0x20 enables an entry, and its low nibble ×8 gives 0..120 for the mapped engine
    // channel.
    if (behaviour == 2 && version > 0x131F && L.has(pan_table, 32)) {
        for (int c = 0; c < 32; c++) {
            uint8_t b = d[pan_table + c];
            if (chmap[c] >= 0 && (b & 0x20))
                song->chan_pan[chmap[c]] = static_cast<uint8_t>((b & 15) * 8);
        }
    }

    // Orders.
    song->order_count = static_cast<int>(orders_present);
    song->orders = static_cast<int16_t*>(L.alloc(sizeof(int16_t) * (orders_present + 1), 2));
    if (!song->orders) return nullptr;
    for (size_t i = 0; i < orders_present; i++) {
        uint8_t o = d[0x60 + i];
        // Order byte 254 is stored as -2, 255 as -1, and any other value as a pattern number.
        song->orders[i] = o == 254 ? -2 : o == 255 ? -1 : o;
    }

    song->memory = make_table(behaviour);

    // Instruments.
    song->instrument_count = static_cast<int>(ins_present);
    song->instruments =
        static_cast<mus_instrument*>(L.alloc(sizeof(mus_instrument) * (ins_present + 1)));
    if (!song->instruments) return nullptr;
    // One zeroed entry more than the count is allocated.
    std::memset(song->instruments, 0, sizeof(mus_instrument) * (ins_present + 1));
    // A word of 2 at 0x2A marks unsigned sample data, which is shifted by 128 into signed bytes.
    bool unsigned_data = rd16(d + 0x2A) == 2;
    for (size_t i = 0; i < ins_present; i++) {
        mus_instrument& ins = song->instruments[i];
        // These defaults stay for instruments whose header lies outside the image or whose type is
        // not 1. Such instruments have no data and stay silent.
        ins.volume = 128;
        ins.c4speed = 8363;
        size_t off = static_cast<size_t>(rd16(d + ins_table + 2 * i)) * 16;
        if (!L.has(off, 0x50)) continue; // header outside the image: silent
        const uint8_t* h = d + off;
        std::memcpy(ins.file_name, h + 1, 12);
        std::memcpy(ins.name, h + 48, 28);
        ins.type = h[0];
        if (h[0] != 1) continue;
        ins.volume = static_cast<uint8_t>(std::min<int>(h[28], 64) * 2);
        ins.c4speed = rd32(h + 32);
        uint8_t iflags = h[31];
        bool is16 = (iflags & 4) != 0;
        // The data position is a 24-bit paragraph number: byte 13 is the high part and bytes
        // 14..15 the low word, ×16.
        size_t data_off = ((static_cast<size_t>(h[13]) << 16) | rd16(h + 14)) * 16;
        size_t length = rd32(h + 16);
        size_t avail = data_off < L.size ? L.size - data_off : 0;
        size_t bytes_per = is16 ? 2 : 1;
        // Length is clipped to the whole samples present. With 600 bytes left, 16-bit data keeps
        // 300 samples, and only each sample's high byte is kept.
        length = std::min(length, avail / bytes_per);
        if (length == 0) continue;
        auto* data = static_cast<int8_t*>(L.alloc(length + MUS_SAMPLE_PAD, 1));
        if (!data) return nullptr;
        const uint8_t* src = d + data_off;
        uint8_t bias = unsigned_data ? 128 : 0;
        for (size_t s = 0; s < length; s++) {
            uint8_t b = is16 ? src[2 * s + 1] : src[s];
            data[s] = static_cast<int8_t>(static_cast<uint8_t>(b - bias));
        }
        // Zeroes the pad after the data, so reads past the last sample see zeros.
        std::memset(data + length, 0, MUS_SAMPLE_PAD);
        ins.data = data;
        ins.length = static_cast<uint32_t>(length);
        uint32_t ls = rd32(h + 20), le = rd32(h + 24);
        // Loop end is clipped to the length. Without loop flag bit 0 or with start ≥ end, the loop
        // range covers the whole sample.
        le = std::min<uint32_t>(le, ins.length);
        if ((iflags & 1) && ls < le) {
            ins.looped = 1;
            ins.loop_start = ls;
            ins.loop_end = le;
        } else {
            ins.loop_start = 0;
            ins.loop_end = ins.length;
        }
    }

    // Patterns, each compiled into one block of 32 streams.
    song->pattern_count = static_cast<int>(pat_present);
    song->patterns = static_cast<mus_pattern*>(L.alloc(sizeof(mus_pattern) * (pat_present + 1)));
    if (!song->patterns) return nullptr;
    std::memset(song->patterns, 0, sizeof(mus_pattern) * (pat_present + 1));
    for (size_t i = 0; i < pat_present; i++) {
        mus_pattern& pat = song->patterns[i];
        size_t off = static_cast<size_t>(rd16(d + pat_table + 2 * i)) * 16;
        uint16_t counts[32];
        // First pass counts events only, so one block can hold all 32 streams. Patterns without
        // events keep a null block.
        decode_pattern(L, off, chmap, counts, nullptr);
        size_t total = 0;
        for (int c = 0; c < 32; c++)
            total += counts[c];
        if (total == 0) continue;
        auto* block = static_cast<mus_event*>(L.alloc(sizeof(mus_event) * total, 4));
        if (!block) return nullptr;
        pat.block = block;
        mus_event* out[32];
        size_t at = 0;
        for (int c = 0; c < 32; c++) {
            out[c] = block + at;
            // Streams are carved from the block in channel order, and empty channels get a null
            // stream. The second pass refills counts with the same values.
            pat.stream[c] = counts[c] ? block + at : nullptr;
            pat.count[c] = counts[c];
            at += counts[c];
        }
        decode_pattern(L, off, chmap, counts, out);
    }

    song->terminator = L.alloc(16);
    if (!song->terminator) return nullptr;
    return song;
}

} // namespace

mus_song* mus_load_s3m(const void* image, size_t size, int load_mode, mus_pool* pool) {
    // Images under 0x60 bytes are rejected because the header fields reach up to 0x5F. A load mode
    // outside 0..2 becomes 2.
    if (!image || !pool || size < 0x60) return nullptr;
    if (load_mode < 0 || load_mode > 2) load_mode = 2;
    Loader L{static_cast<const uint8_t*>(image), size, pool};
    mus_song* song = compile(L, load_mode);
    if (!song) {
        // Rollback undoes every block taken by compile. Commit keeps them for the song.
        mus_pool_rollback(pool);
        return nullptr;
    }
    mus_pool_commit(pool);
    return song;
}

// Frees every block compile allocated, into the pool the song was loaded into: sample data,
// pattern blocks, the arrays, name, terminator, then the song record.
void mus_release_song(mus_song* song, mus_pool* pool) {
    if (!song || !pool) return;
    for (int i = 0; i < song->instrument_count; i++)
        if (song->instruments[i].data)
            mus_pool_free(pool, const_cast<int8_t*>(song->instruments[i].data));
    for (int i = 0; i < song->pattern_count; i++)
        if (song->patterns[i].block) mus_pool_free(pool, song->patterns[i].block);
    mus_pool_free(pool, song->instruments);
    mus_pool_free(pool, song->patterns);
    mus_pool_free(pool, song->orders);
    mus_pool_free(pool, song->name);
    mus_pool_free(pool, song->terminator);
    mus_pool_free(pool, song);
}
