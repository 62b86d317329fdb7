// Screen snapshots (F9): the next free "Snap%04d.tga" (OpenGL frame buffer)
// or "Snap%04d.pcx" (the view bitmap, without a context) in the current
// directory.
#pragma once

struct wt_bitmap;

// 1 when a snapshot was written.
int wt_snapshot();
// The same for the view rectangle of a program without the display module
// (the level viewer): its window's drawable area.
int wt_snapshot_of(wt_bitmap* view);

// The name the next snapshot would take (written into out), or 0 when all
// 10000 names are used.
int wt_snapshot_next_name(char* out, int size);
