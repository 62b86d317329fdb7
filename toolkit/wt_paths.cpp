// Placeholder: the program runs in its current folder.
#include "toolkit/wt_paths.h"

int wt_paths_setup(const char*) { return 1; }
const char* wt_paths_data_dir() { return ""; }
