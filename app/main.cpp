// Program entry. The game itself is still being assembled; until its start-up
// sequence lands here this entry reports which parts of the program are built
// and how to look at what exists: the generated data and the level viewer.
#include <cstdio>

int main() {
    std::puts("kwendo: the game's start-up is not assembled yet.");
    std::puts("Built so far: the engine, music, platform, window and 2D libraries, the tools in");
    std::puts("build/bin/ and the generated data in build/game/ (with RESOURCE.DAT).");
    std::puts("Walk around the showcase landscape with the level viewer, from build/game/:");
    std::puts("  ../bin/kwendo-view 'DATA\\SHOWCASE.DEF' 'DATA\\SHOWCASE.MAP'");
    std::puts("Run the tests with: bash scripts/test");
    return 0;
}
