#pragma once

#include "euc.h"
#include "scripted_player.h"

#include <string>
#include <vector>

// Runs the UTF-8 script as one section of the given kind and gives back the transcript.
inline std::string PlaySection(TScriptedPlayer &player, const std::string &kind,
                               const std::string &script) {
    player.PlaySection(kind, Euc(script));
    return player.TranscriptText();
}

// The lines of a transcript as one text, for comparing with an expected transcript.
inline std::string Lines(const std::vector<std::string> &lines) {
    std::string text;
    for (const std::string &line : lines)
        text += (text.empty() ? "" : "\n") + line;
    return text;
}

// What an event section showed: the text of its messages, joined by " / ".
inline std::string Shown(TScriptedPlayer &player, const std::string &script) {
    player.PlaySection("event", Euc(script));
    std::string shown;
    for (const std::string &line : player.Transcript()) {
        if (line.rfind("message ", 0) == 0)
            shown += (shown.empty() ? "" : " / ") + line.substr(8);
        else if (line.rfind("error ", 0) == 0)
            shown += (shown.empty() ? "" : " / ") + line;
    }
    return shown;
}
