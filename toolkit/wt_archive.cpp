// Resource archive table of contents: the trailer at the end of the archive
// and the scrambled entry table, parsed from memory with every bound checked.
#include "toolkit/wt_archive.h"

#include <cstring>

namespace {

// Builds a 32-bit value from four bytes, least significant first: bytes 0x78 0x56 0x34 0x12 give
// 0x12345678. Each byte is widened before shifting, so the top byte's shift by 24 stays unsigned.
uint32_t le32(const unsigned char* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Upper-cases in place up to the terminator. Only 'a'..'z' change, so bytes above 0x7F pass
// through unchanged.
void upper_ascii(char* s) {
    for (; *s; ++s)
        if (*s >= 'a' && *s <= 'z') *s = static_cast<char>(*s - 'a' + 'A');
}

} // namespace

int wt_archive_read_trailer(const unsigned char* trailer, uint64_t file_size,
                            WT_ARCHIVE_TRAILER* out) {
    // Trailer layout: signature at byte 0, table offset at 4, entry count at 8, scramble byte at
    // 12. A file shorter than the trailer is rejected first, because otherwise the subtraction on
    // the return line would wrap.
    if (!trailer || !out || file_size < WT_ARCHIVE_TRAILER_SIZE) return 0;
    if (le32(trailer) != WT_ARCHIVE_SIGNATURE) return 0;
    out->toc_offset = le32(trailer + 4);
    out->count = le32(trailer + 8);
    out->scramble = trailer[12];
    // The table must start before the trailer. With file_size 113, offset 99 is accepted and 100
    // is refused, so the table block is always at least one byte long.
    return out->toc_offset < file_size - WT_ARCHIVE_TRAILER_SIZE ? 1 : 0;
}

int wt_archive_parse_toc(unsigned char* block, size_t block_size, uint32_t count,
                         unsigned char scramble, uint64_t data_limit, WT_TOC_ENTRY* entries) {
    // A null block is accepted only when it is empty; count 0 then yields 0 entries.
    if (!block && block_size) return -1;
    // The whole block is unscrambled in place before parsing. The names handed back point into
    // this unscrambled block, so the block must outlive the entries.
    for (size_t i = 0; i < block_size; ++i)
        block[i] ^= scramble;
    size_t pos = 0;
    int kept = 0;
    // Each entry is two NUL-terminated names followed by 13 number bytes: offset at 0, size at 4,
    // per-member scramble byte at 12.
    for (uint32_t n = 0; n < count; ++n) {
        char* names[2];
        for (auto& name : names) {
            // The search is confined to the rest of the block, so a name without a terminator
            // fails with -1 instead of reading past the end. It also fails when pos has reached
            // block_size.
            const void* end =
                pos < block_size ? std::memchr(block + pos, 0, block_size - pos) : nullptr;
            if (!end) return -1; // the name runs past the table
            name = reinterpret_cast<char*>(block + pos);
            // pos moves to just past the terminator that was found.
            pos = static_cast<size_t>(static_cast<const unsigned char*>(end) - block) + 1;
        }
        if (block_size - pos < WT_ARCHIVE_ENTRY_NUMBERS) return -1;
        const unsigned char* numbers = block + pos;
        pos += WT_ARCHIVE_ENTRY_NUMBERS;
        // The bound check below widens the sum to 64 bits, so offset 0xFFFFFFF0 with size 0x20
        // cannot wrap to a small value. With data_limit 1000, offset 990 and size 10 are kept;
        // size 11 is dropped.
        const uint32_t offset = le32(numbers);
        const uint32_t size = le32(numbers + 4);
        upper_ascii(names[0]);
        upper_ascii(names[1]);
        // Members lie before the table; an entry pointing elsewhere is dropped.
        if (static_cast<uint64_t>(offset) + size > data_limit) continue;
        // kept counts only accepted entries, so the array is packed without gaps in table order.
        WT_TOC_ENTRY& e = entries[kept++];
        e.first = names[0];
        e.second = names[1];
        e.offset = offset;
        e.size = size;
        e.scramble = numbers[12];
    }
    return kept;
}
