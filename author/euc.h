#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

// Tests write scenario text in UTF-8 so a reader can read it; scripts run on EUC-JP bytes.
std::string Euc(const std::string &utf8);
// EUC-JP bytes with display codes as readable UTF-8: codes become {br}, {p}, {w}, {pause}, {b},
// {/b}, {col}, {/col}; bytes that don't convert become {xx} in hex.
std::string Readable(const std::string &euc);

// glibc's reading of one EUC-JP character of one or two bytes, as one UTF-16 unit; nothing when
// it takes the bytes as no single character. The reference the game's table is checked against.
std::optional<char16_t> IconvEucCharacter(std::string_view bytes);
// The cells where the game's table gives the plain character scenarios mean and glibc the
// full-width or bar form (see tools/make_euc2uni.py): code, and the game's character.
extern const std::map<int, int> KeptTableDifferences;
