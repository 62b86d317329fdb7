// Screen snapshots (F9): the next free "Snap%04d.png" (or ".tga", as the
// settings choose) of the OpenGL frame buffer, or "Snap%04d.pcx" of the view
// bitmap without a context, in the current directory.
//
// The user settings file's [Display] key SnapshotFormat picks the format of
// frame-buffer snapshots: PNG (the default) or TGA (24-bit, rows bottom-up as
// TGA stores them). A PNG holds the rows top first, as the view is seen.
#pragma once

struct wt_bitmap;

enum wt_snapshot_kind { WT_SNAPSHOT_PNG = 0, WT_SNAPSHOT_TGA = 1, WT_SNAPSHOT_PCX = 2 };

// 1 when a snapshot was written.
int wt_snapshot();
// The same for the view rectangle of a program without the display module
// (the level viewer): its window's drawable area.
int wt_snapshot_of(wt_bitmap* view);

// The kind the next snapshot takes: PCX without an OpenGL context, else the
// SnapshotFormat setting (PNG when missing or not understood).
wt_snapshot_kind wt_snapshot_kind_now();

// The name the next snapshot would take (written into out), or 0 when all
// 10000 names are used.
int wt_snapshot_next_name(char* out, int size);

// Writes the rectangle (x, y, w, h) of the current OpenGL read buffer, x and
// y counted from its bottom left corner as OpenGL does, to a PNG file of
// 8-bit red, green and blue, rows top first. 1 on success.
int wt_snapshot_write_png(const char* path, int x, int y, int w, int h);
