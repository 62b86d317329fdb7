// Where the game's files are: the data folder it reads and the folder it
// writes its own files in (settings, error.txt, Warning.txt, snapshots,
// recorded demos), and the name of the user it works for.
//
// Started in a folder that holds the game's data (RESOURCE.DAT or
// DATA/TEXTS.TXT), everything stays in that folder. Started anywhere else,
// the program works in the per-user folder ($XDG_DATA_HOME/kwendo, by default
// ~/.local/share/kwendo, created on first start) and the file layer reads
// the files it does not find there from the installed data folder.
#pragma once

// Chooses the folders and enters the working one. installed_data_dir is the
// data folder of an installation (may be null). Data is looked for, in this
// order, in the current folder, in installed_data_dir, and in <folder of the
// executable>/../share/kwendo (an installation moved elsewhere as a whole).
// Folders made for the user's files are private to the user (mode 0700).
// 1 on success, 0 when no data can be found or the per-user folder cannot be
// made (a message was printed on standard error).
int wt_paths_setup(const char* installed_data_dir);

// The folder data is read from when a file is not in the working folder, an
// absolute path ending in '/' ("" when the program runs in its data folder).
const char* wt_paths_data_dir();

// The user's login name (the login, else $USER, else the account's name),
// its printable ASCII characters cut to size - 1. 1 when one was found.
int wt_user_name(char* out, int size);

// Tests: the path taken for the running program's executable (null: the real
// one).
void wt_paths_set_executable(const char* path);
