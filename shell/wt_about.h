// The about box and the help manual.
//
// The about box shows, from the texts file, Application's Title and Version
// and the current language's section AboutBox_<ABBR>: Title (its %s receives
// the application title; it is the box's caption), Copyright1, Copyright2,
// Reserved, License and Memory (its number receives the bytes held by the
// tracked memory). Only those two places are filled: a text is never used
// as a format, so any other % in it stays as written ("%%" reads "%").
//
// Help opens the manual named by Application's HLPFile in the user's browser:
// the current language's copy (the name with _<ABBR> before its extension)
// when it exists, else the file itself, by its absolute file:// address.
#pragma once

#include "platform/plat_msg.h"

constexpr int WT_ABOUT_TEXT = 80; // every text is read with this limit

struct wt_about_texts {
    char caption[WT_ABOUT_TEXT * 2];
    char title[WT_ABOUT_TEXT];
    char version[WT_ABOUT_TEXT];
    char license[WT_ABOUT_TEXT];
    char copyright1[WT_ABOUT_TEXT];
    char copyright2[WT_ABOUT_TEXT];
    char reserved[WT_ABOUT_TEXT];
    char memory[WT_ABOUT_TEXT + 24];
};

// The texts file (default DATA\TEXTS.TXT) read by the about box and help.
void wt_about_set_texts(const char* path);

// Fills out from the texts file for a language abbreviation and a memory figure.
void wt_about_compose(const char* texts_path, const char* abbreviation, long memory_bytes,
                      wt_about_texts* out);

// Runs the about box modally over the main window (command 41002).
void wt_about();

// The address of the current language's manual into out; 1, or 0 when no
// manual is found on disk.
int wt_help_address(char* out, int size);

// Opens the manual (F1, command 41001): leaves full screen first, marks the
// window inactive while the browser has it. 1 when it was handed over.
int wt_help_open();

// At shutdown.
void wt_help_close();
