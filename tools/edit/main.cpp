// kwendo-edit: the mission editor.
#include "tools/edit/mission_doc.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--canonical") {
        edit::MissionDoc d;
        std::string e;
        if (!edit::doc_load(argv[2], d, e)) {
            std::fprintf(stderr, "%s\n", e.c_str());
            return 1;
        }
        std::fputs(edit::doc_write(d).c_str(), stdout);
        return 0;
    }
    return 2;
}
