// Test helper shared by the suites that drive the project's command-line tools
// or other programs: run a shell command and collect what it prints.
#pragma once

#include <cstdio>
#include <string>

namespace kwtest {

// Runs `command` through the shell and returns its standard output; *status,
// when given, receives the exit status as pclose reports it.
inline std::string run(const std::string& command, int* status = nullptr) {
    std::string out;
    FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return out;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    const int rc = ::pclose(pipe);
    if (status != nullptr) *status = rc;
    return out;
}

} // namespace kwtest
