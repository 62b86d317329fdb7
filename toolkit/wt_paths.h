// Where the game's files are: the data folder it reads, the folder it writes
// its own files in (error.txt, Warning.txt, snapshots, recorded demos), the
// folder of the settings file, and the name of the user it works for.
//
// Started in a folder that holds the game's data (RESOURCE.DAT or
// DATA/TEXTS.TXT), everything stays in that folder. Started anywhere else,
// the program works in the per-user data folder ($XDG_DATA_HOME/kwendo, by
// default ~/.local/share/kwendo, created on first start), keeps its settings
// in the per-user configuration folder ($XDG_CONFIG_HOME/kwendo, by default
// ~/.config/kwendo), and the file layer reads the files it does not find in
// the working folder from the installed data folder.
#pragma once

// The data folder of the installation the program belongs to, an absolute
// path ending in '/', or "" when there is none. Tried in this order: beside
// the executable, <folder>/../share/games/kwendo when the program lies in a
// folder named games (a distribution's games layout, /usr/games), then
// <folder>/../share/kwendo (a prefix installation, also one moved elsewhere
// as a whole), then installed_data_dir (the prefix configured at build time;
// may be null). The result stays valid until the next call.
const char* wt_paths_find_installed_data(const char* installed_data_dir);

// Chooses the folders and enters the working one. installed_data_dir is the
// data folder of an installation (may be null). Data is looked for in the
// current folder, then as wt_paths_find_installed_data says.
// Folders made for the user's files are private to the user (mode 0700).
// When the configuration folder cannot be made the settings stay in the
// working folder (with a message on standard error).
// 1 on success, 0 when no data can be found or the per-user folder cannot be
// made (a message was printed on standard error).
int wt_paths_setup(const char* installed_data_dir);

// The folder data is read from when a file is not in the working folder, an
// absolute path ending in '/' ("" when the program runs in its data folder).
const char* wt_paths_data_dir();

// The user's login name (the login, else $USER, else the account's name),
// its printable ASCII characters cut to size - 1. 1 when one was found.
int wt_user_name(char* out, int size);

// The folder of the settings file, an absolute path ending in '/' ("" when
// the settings stay in the working folder).
const char* wt_paths_settings_dir();

// Full path of the settings file `name` (a file name without folders): in the
// settings folder, or `name` itself when there is none. A file of that name
// left in the working folder by an older version is moved into the settings
// folder the first time, unless one is there already; the move is announced
// with wt_notice (wt_hooks.h). The result stays valid until the next call.
const char* wt_paths_settings_file(const char* name);

// Tests: the path taken for the running program's executable (null: the real
// one).
void wt_paths_set_executable(const char* path);
