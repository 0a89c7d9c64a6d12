// The game's start-up. The game window is still being built; until it exists the program says so
// instead of opening an empty window.

#include <cstdio>

int main() {
    std::fprintf(stderr, "Lunaletta: the game window is not built yet; run scripts/test.sh to "
                         "check the script engine.\n");
    return 2;
}
