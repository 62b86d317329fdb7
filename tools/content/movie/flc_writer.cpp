// FLC writer: chunk layout, palette packets, byte-run lines and word deltas.
#include "tools/content/movie/flc_writer.h"

#include <algorithm>

namespace content {

namespace {

enum : int { SUB_COLOR_256 = 4, SUB_DELTA_FLC = 7, SUB_BYTE_RUN = 15, SUB_LITERAL = 16 };

// Overwrites four bytes already in b, starting at `at`, with v lowest byte first, where the put_
// helpers append instead; b must already hold at + 4 bytes.
void put_at32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; i++)
        b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

// A sub-chunk padded to an even size, as readers of the format expect.
void put_sub(Bytes& out, int type, const Bytes& data) {
    // The size counts the 6-byte header (4-byte size, 2-byte type), the data and one pad byte when
    // the data is odd; 7 data bytes give 6 + 7 + 1 = 14.
    const size_t size = 6 + data.size() + (data.size() & 1);
    put_u32(out, static_cast<uint32_t>(size));
    put_u16(out, type);
    out.insert(out.end(), data.begin(), data.end());
    if (data.size() & 1) out.push_back(0);
}

// Palette packets for the entries that differ from `old` (all when old is null).
Bytes colour_data(const Palette& pal, const Palette* old) {
    Bytes d;
    put_u16(d, 0); // packet count, patched below
    int packets = 0, index = 0;
    // Each pass writes one packet: skip the unchanged entries, then take the changed ones that
    // follow.
    while (index < 256) {
        int first = index;
        if (old) {
            while (first < 256 && std::equal(pal.begin() + first * 3, pal.begin() + first * 3 + 3,
                                             old->begin() + first * 3))
                first++;
        }
        // No changed entry is left, so no packet is written.
        if (first == 256) break;
        int end = first + 1;
        if (old) {
            while (end < 256 && !std::equal(pal.begin() + end * 3, pal.begin() + end * 3 + 3,
                                            old->begin() + end * 3))
                end++;
        } else {
            // With no old palette, one packet carries all 256 entries.
            end = 256;
        }
        // first - index < 256: the skip fits its byte.
        put_u8(d, first - index);
        // A count of 256 does not fit the byte and is written as 0, so a full palette is skip 0,
        // count 0, then 768 bytes.
        put_u8(d, end - first == 256 ? 0 : end - first);
        d.insert(d.end(), pal.begin() + first * 3, pal.begin() + end * 3);
        packets++;
        index = end;
    }
    d[0] = static_cast<uint8_t>(packets);
    d[1] = static_cast<uint8_t>(packets >> 8);
    // Empty when nothing changed, so flc_encode leaves out the colour sub-chunk.
    return packets ? d : Bytes{};
}

// One line as byte-run packets; false when it needs more than 255 packets.
bool byte_run_line(Bytes& d, const uint8_t* row, int width) {
    // The line's packet count is reserved here and patched once the line is done.
    const size_t count_at = d.size();
    put_u8(d, 0);
    int packets = 0, x = 0;
    while (x < width) {
        int run = 1;
        while (x + run < width && run < 127 && row[x + run] == row[x])
            run++;
        // A run of three or more, or one that reaches the line's end, is written as count then
        // byte; for 5 5 7 the run of two at x = 0 is copied literally instead.
        if (run >= 3 || x + run == width) {
            put_u8(d, run);
            put_u8(d, row[x]);
            x += run;
        } else {
            // Copy until the next run of three or more equal bytes.
            int n = 0;
            while (x + n < width && n < 127) {
                if (x + n + 2 < width && row[x + n] == row[x + n + 1] && row[x + n] == row[x + n + 2])
                    break;
                n++;
            }
            // A literal is marked by a negative count, so 3 copied bytes are written as 253.
            put_u8(d, 256 - n);
            d.insert(d.end(), row + x, row + x + n);
            x += n;
        }
        packets++;
    }
    // The count byte cannot hold more; the caller then drops the byte-run encoding.
    if (packets > 255) return false;
    d[count_at] = static_cast<uint8_t>(packets);
    return true;
}

// Stops at the first row that fails, and flc_encode then ignores d.
bool byte_run_data(Bytes& d, const std::vector<uint8_t>& px, int width, int height) {
    for (int y = 0; y < height; y++)
        if (!byte_run_line(d, px.data() + static_cast<size_t>(y) * width, width)) return false;
    return true;
}

uint16_t word_at(const uint8_t* row, int w) {
    // Word w is pixels 2w and 2w + 1, the first being the low byte.
    return static_cast<uint16_t>(row[2 * w] | (row[2 * w + 1] << 8));
}

// Word delta from prev to cur; empty when nothing changed.
Bytes word_delta_data(const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur,
                      int width, int height) {
    Bytes d;
    put_u16(d, 0); // line count, patched below
    const int words = width / 2;
    int lines = 0, skipped = 0;
    for (int y = 0; y < height; y++) {
        const uint8_t* a = prev.data() + static_cast<size_t>(y) * width;
        const uint8_t* b = cur.data() + static_cast<size_t>(y) * width;
        // Unchanged lines only add to a skip count, written before the next changed line, so
        // trailing unchanged lines cost nothing.
        if (std::equal(a, a + width, b)) {
            skipped++;
            continue;
        }
        while (skipped > 0) {
            int n = std::min(skipped, 16384);
            // A line skip is a negative 16-bit count, so skipping 3 lines writes 0xFFFD.
            put_u16(d, 0x10000 - n);
            skipped -= n;
        }
        const size_t count_at = d.size();
        put_u16(d, 0);
        int packets = 0, w = 0, last = 0; // last: word where the previous packet ended
        while (w < words) {
            if (word_at(a, w) == word_at(b, w)) {
                w++;
                continue;
            }
            // The skip byte counts bytes and holds at most 255.
            while (2 * (w - last) > 254) {
                // A filler packet skips 254 bytes and copies zero words. For a gap of 300 words,
                // two fillers move last to 254, and the real packet's skip byte is then 92.
                put_u8(d, 254);
                put_u8(d, 0);
                packets++;
                last += 127;
            }
            put_u8(d, 2 * (w - last));
            int run = 1;
            while (w + run < words && run < 127 && word_at(b, w + run) == word_at(b, w))
                run++;
            // Two or more equal words become a negative count and one word; three give 253.
            if (run >= 2) {
                put_u8(d, 256 - run);
                put_u16(d, word_at(b, w));
                w += run;
            } else {
                // Copy changed words until an unchanged word or a repeat begins.
                int n = 0;
                // The copy ends at an unchanged word, at 127 words, or where the next two words
                // repeat; that last test needs n > 0, so at least one word is copied.
                while (w + n < words && n < 127 && word_at(a, w + n) != word_at(b, w + n) &&
                       !(n > 0 && w + n + 1 < words && word_at(b, w + n) == word_at(b, w + n + 1)))
                    n++;
                put_u8(d, n);
                for (int i = 0; i < n; i++)
                    put_u16(d, word_at(b, w + i));
                w += n;
            }
            packets++;
            // The next skip is measured from the end of this packet.
            last = w;
        }
        d[count_at] = static_cast<uint8_t>(packets);
        d[count_at + 1] = static_cast<uint8_t>(packets >> 8);
        lines++;
    }
    // No changed line: flc_encode writes no pixel chunk when the pictures match.
    if (lines == 0) return {};
    d[0] = static_cast<uint8_t>(lines);
    d[1] = static_cast<uint8_t>(lines >> 8);
    return d;
}

} // namespace

Bytes flc_encode(int width, int height, int delay_ms, const std::vector<FlcFrame>& frames) {
    // The 128-byte header starts zeroed, and only the fields below are set.
    Bytes out(128, 0);
    const size_t pixels = static_cast<size_t>(width) * height;
    out[4] = 0x12;
    out[5] = 0xAF;
    out[6] = static_cast<uint8_t>(frames.size());
    out[7] = static_cast<uint8_t>(frames.size() >> 8);
    out[8] = static_cast<uint8_t>(width);
    out[9] = static_cast<uint8_t>(width >> 8);
    out[10] = static_cast<uint8_t>(height);
    out[11] = static_cast<uint8_t>(height >> 8);
    out[12] = 8; // bits per pixel
    put_at32(out, 16, static_cast<uint32_t>(delay_ms));
    out[38] = out[40] = 1; // square pixels
    put_at32(out, 80, 128); // offset of the first frame
    for (size_t f = 0; f < frames.size(); f++) {
        // Once the first frame is appended, out.size() is where the second frame starts.
        if (f == 1) put_at32(out, 84, static_cast<uint32_t>(out.size()));
        const FlcFrame& fr = frames[f];
        const FlcFrame* prev = f > 0 ? &frames[f - 1] : nullptr;
        Bytes body;
        int subs = 0;
        // The first frame has no previous palette, so it carries the whole palette.
        Bytes colours = colour_data(fr.pal, prev ? &prev->pal : nullptr);
        if (!colours.empty()) {
            put_sub(body, SUB_COLOR_256, colours);
            subs++;
        }
        Bytes run;
        const bool run_ok = byte_run_data(run, fr.px, width, height);
        Bytes delta;
        if (prev) delta = word_delta_data(prev->px, fr.px, width, height);
        if (prev && delta.empty() && prev->px == fr.px) {
            // unchanged picture: no pixel chunk
        } else if (prev && !delta.empty() && (!run_ok || delta.size() < run.size())) {
            put_sub(body, SUB_DELTA_FLC, delta);
            subs++;
        } else if (run_ok) {
            put_sub(body, SUB_BYTE_RUN, run);
            subs++;
        } else {
            // Last fallback: the raw pixels, pixels bytes of them.
            put_sub(body, SUB_LITERAL, Bytes(fr.px.begin(), fr.px.begin() + pixels));
            subs++;
        }
        // The frame size is the 16-byte frame header plus its sub-chunks; the 8 zero bytes
        // complete that header.
        put_u32(out, static_cast<uint32_t>(16 + body.size()));
        put_u16(out, 0xF1FA);
        put_u16(out, subs);
        for (int i = 0; i < 8; i++)
            put_u8(out, 0);
        out.insert(out.end(), body.begin(), body.end());
    }
    // The file's total size is known only after the last frame.
    put_at32(out, 0, static_cast<uint32_t>(out.size()));
    return out;
}

} // namespace content
