#pragma once

#include <string>
#include <string_view>
#include <vector>

// A script an author saved in UTF-8, read as the EUC-JP the engine runs: through the game's own
// table, so the script says what the player will read. The game, the checker, the play-tester
// and qmb-pack all convert here, so they take and refuse the same characters.
class TUtf8Script {
public:
    // A character the game can't show, or bytes that are no UTF-8, where an editor shows them:
    // the line, and the column in characters.
    struct TRefusal {
        int Line = 1;
        int Column = 1;
        std::string Message; // UTF-8, the character as written, for the authors' tools
        // ASCII, the character as U+XXXX: an engine's error is EUC-JP text, which can't hold it.
        std::string Plain;
    };

    // The EUC-JP bytes of UTF-8 text, line ends and all; a byte-order mark is dropped. A character
    // EUC-JP can't hold as the game shows it is refused and stands as "〓", so that what follows
    // keeps its line and column; bytes that are no UTF-8 are refused and end the conversion.
    static std::string Convert(std::string_view utf8, std::vector<TRefusal> &refusals);

    // Whether a script file is to be read as UTF-8. Text can be both valid UTF-8 and valid EUC-JP
    // (EUC-JP kanji such as "表" are two bytes that UTF-8 reads as one Latin letter): such text is
    // read as UTF-8 only when every character it holds so is one the game shows, which text
    // written in EUC-JP hardly ever does. EUC-JP files are so read as they always were.
    static bool IsUtf8Script(std::string_view raw);
};
