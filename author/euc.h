#pragma once

#include <string>

// Tests write scenario text in UTF-8 so a reader can read it; scripts run on EUC-JP bytes.
std::string Euc(const std::string &utf8);
// EUC-JP bytes with display codes as readable UTF-8: codes become {br}, {p}, {w}, {pause}, {b},
// {/b}, {col}, {/col}; bytes that don't convert become {xx} in hex.
std::string Readable(const std::string &euc);
