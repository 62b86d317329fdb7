// Inspector commands. Each command file registers itself with a static
// InspectRegistration; main() dispatches on the first argument.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

using InspectFn = int (*)(int argc, char** argv); // argv[0] is the command name

struct InspectRegistration {
    InspectRegistration(const char* name, const char* usage, InspectFn fn);
};

// Reads a whole file through the file layer (so archive members work too).
// Returns false when it cannot be opened or read.
bool inspect_read_all(const char* name, std::vector<uint8_t>* out);

// The texts of the engine's error reports of this run ("Error: " removed).
// The inspector keeps the engine's log in a temporary file: it never writes
// error.txt, which in a data folder is the game's own log.
std::vector<std::string> inspect_reports();
