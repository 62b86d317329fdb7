// WAV files: the reader that fills a sound effect object from an uncompressed
// PCM RIFF WAVE file (the format chunk first, the data chunk right after it).
#pragma once

struct wt_snd_effect;

// Reads the file named in effect->name into effect->format, effect->data (a
// block from wt_mem_alloc, owned by the effect) and effect->size. Returns 1,
// or 0 after reporting a code of the module "Sound" with the file name as
// context. A data size larger than what the file holds is cut to the bytes
// present.
int wt_wav_read(wt_snd_effect* effect);
