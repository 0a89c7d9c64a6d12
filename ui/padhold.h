#pragma once

#include <vector>

class QWidget;

// While the story writes a letter on a pad, the list that draws filed letters on that same pad
// is greyed: a letter picked from it would be drawn over, and the rest of the story's letter
// written under the picked one. The story's section lets go when it files its letter, or when
// the story ends on an error.
class TPadHold {
public:
    // The list that draws filed letters on the pad.
    void Pair(QWidget *pad, QWidget *list);
    // The story writes on the pad; a pad without a list holds nothing.
    void Hold(QWidget *pad);
    // The section is done with every pad it wrote on.
    void ReleaseAll();

private:
    struct TPair {
        QWidget *Pad;
        QWidget *List;
        bool Held;
    };
    std::vector<TPair> Pairs;
};
