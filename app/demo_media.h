// The demo list's picture and movie entries: a full-screen picture cut into a
// 256-wide and a 64-wide piece, and a FLIC movie played at its own speed,
// faded to black after its last frame, and drawn over the whole view.
//
// The demo list calls these from its entry seams: open when an entry starts
// (0: the entry is skipped), draw or step on every frame while it runs, and
// close when it ends. One picture and one movie are held at a time.
#pragma once

#include "app/demo_list.h"
#include "gui2d/wt_bit.h"
#include "gui2d/wt_movie.h"

// One step of a movie: while frames remain and playing is 1, the next frame
// at the movie's speed (a changed palette becomes the colour maps and the
// display palette); after the last frame, one fade step of entries 10..245
// toward black (step 10); when the fade is complete or playing is 0, the
// frame is cleared. Returns 1 while the movie is to be shown, 0 when over.
int movie_step(wt_movie* movie, int playing);

// The frame as red, green, blue, alpha bytes through the colour maps that
// movie_step keeps (4 x pixel_count bytes).
void movie_frame_to_rgba(const wt_movie* movie, unsigned char* rgba);

// Draws the movie's frame over the whole view, stretched, as a texture made
// from the colour maps. Nothing while the display is not ready.
void movie_draw(const wt_movie* movie);

// Picture entries. Open loads the PCX with its palette and cuts it at x = 256
// into a 256 x 256 and a 64 x 256 piece; 0 when it cannot be loaded.
int demo_picture_open(const char* file);
// Draws the two pieces into the two rectangles (view pixels); null
// rectangles are (0, 0, 256, 240) and (256, 0, 64, 240) of the 320 x 240
// design screen scaled to the view.
void demo_picture_draw(const wt_rect* left, const wt_rect* right);
void demo_picture_close();

// Movie entries. Open plays the FLIC file (movie_playing = 1); 0 when it
// cannot be opened. Step runs movie_step with movie_playing, keeps its result
// in movie_playing, draws the frame and returns the result (0: the entry is
// over). Close frees the movie and clears movie_playing.
int demo_movie_open(const char* file);
int demo_movie_step();
void demo_movie_close();
int demo_movie_playing();
// The movie of the current entry (null when none is open).
wt_movie* demo_movie();

// Points the list's picture and movie seams at the functions above; pictures
// are drawn into the list's registered rectangles. The other seams of
// `hooks` are left as they are.
void demo_media_fill_hooks(demo_list_hooks* hooks, const demo_list* list);
