// Platform layer: modal message boxes.
//
// A box shows a text, a caption and a set of buttons and returns the button
// chosen. The text always goes to standard error as well ("caption: text").
// In an unattended run (headless, or KWENDO_UNATTENDED set to a non-zero
// value) nothing waits: the result is the box's first button. Texts may be in
// UTF-8 or in Windows-1252 (the game's own texts); both show correctly. The
// error caption "Ошибка", kept in code page 1251, shows as such.
#pragma once

#include "platform/plat_msg.h"

// Box types (the low four bits choose the buttons; icons are accepted and
// only change the look).
enum : unsigned {
    MB_OK = 0x00,
    MB_OKCANCEL = 0x01,
    MB_ABORTRETRYIGNORE = 0x02,
    MB_YESNOCANCEL = 0x03,
    MB_YESNO = 0x04,
    MB_RETRYCANCEL = 0x05,
    MB_ICONHAND = 0x10,
    MB_ICONERROR = 0x10,
    MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONWARNING = 0x30,
    MB_ICONASTERISK = 0x40,
    MB_ICONINFORMATION = 0x40,
    MB_SYSTEMMODAL = 0x1000,
};

// Buttons.
enum : int {
    IDOK = 1,
    IDCANCEL = 2,
    IDABORT = 3,
    IDRETRY = 4,
    IDIGNORE = 5,
    IDYES = 6,
    IDNO = 7,
};

// Shows a modal box over owner (may be 0) and returns the button chosen. A
// null caption reads "Error".
int plat_message_box(plat_hwnd owner, const char* text, const char* caption, unsigned type);

// The button an unattended box returns for a type (its first button).
int plat_message_box_first_button(unsigned type);

// Converts a Windows-1252 text (or UTF-8, which is kept) to UTF-8, cut
// before the first character that does not fit.
void plat_text_to_utf8(const char* text, char* out, int out_size);
// Converts a UTF-8 text (typed text) to Windows-1252, the code page of the
// program's texts and fonts; characters the code page lacks, invalid bytes
// and cut sequences are left out. At most out_size - 1 bytes are written,
// always terminated.
void plat_text_from_utf8(const char* utf8, char* out, int out_size);
