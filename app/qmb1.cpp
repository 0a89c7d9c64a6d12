// The game: qmb1 [options] [SCENARIO_FOLDER]. Without a folder it reads its scenario from the
// working directory, starting with "title.mle".

#include "forms.h"

int main(int argc, char **argv) {
    return RunLunaletta(argc, argv);
}
