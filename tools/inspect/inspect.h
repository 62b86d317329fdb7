// Inspector commands. Each command file registers itself with a static
// InspectRegistration; main() dispatches on the first argument.
#pragma once

using InspectFn = int (*)(int argc, char** argv); // argv[0] is the command name

struct InspectRegistration {
    InspectRegistration(const char* name, const char* usage, InspectFn fn);
};
