// The game. It reads its scenario from the working directory, starting with "title.mle".

#include "forms.h"

int main(int argc, char **argv) {
    return RunLunaletta(argc, argv);
}
