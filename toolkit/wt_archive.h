// Resource archive table of contents: the trailer and the entry table, parsed
// from memory so the file layer, kwendo-pack and the fuzzers share one reader.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t WT_ARCHIVE_SIGNATURE = 0xBABEFACEu;
constexpr int WT_ARCHIVE_TRAILER_SIZE = 13;
constexpr int WT_ARCHIVE_ENTRY_NUMBERS = 13; // offset, size, reserved, scramble byte

struct WT_ARCHIVE_TRAILER {
    uint32_t toc_offset;
    uint32_t count;
    unsigned char scramble;
};

struct WT_TOC_ENTRY {
    const char* first;  // upper-cased name (points into the table block)
    const char* second; // upper-cased second name
    uint32_t offset;    // member data offset in the archive
    uint32_t size;      // member length
    unsigned char scramble;
};

// Reads the 13-byte trailer of an archive of file_size bytes. Returns 1 when
// the signature matches and the table offset lies below file_size - 13.
int wt_archive_read_trailer(const unsigned char* trailer, uint64_t file_size,
                            WT_ARCHIVE_TRAILER* out);

// Unscrambles the table block in place (XOR scramble), upper-cases the names
// and fills up to `count` entries; entries whose data would lie outside
// [0, data_limit) are dropped. `entries` needs room for `count` items. Returns
// the number of entries kept, or -1 when the entries run past the block.
int wt_archive_parse_toc(unsigned char* block, size_t block_size, uint32_t count,
                         unsigned char scramble, uint64_t data_limit, WT_TOC_ENTRY* entries);

