// Program entry. The game itself is still being assembled; until its start-up
// sequence lands here this entry reports which parts of the program are built.
#include <cstdio>

int main()
{
    std::puts("kwendo: the game's start-up is not assembled yet.");
    std::puts("Built so far: the subsystem libraries, the tools in bin/ and the data in data/.");
    std::puts("Run the tests with: bash scripts/test");
    return 0;
}
