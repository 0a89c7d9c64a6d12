#pragma once

#include <array>
#include <string_view>

// How both views read script text: EUC-JP characters cut off one piece at a time, with display
// codes (the byte 0xFF and a command byte) among them.

// Command bytes after DisplayCode::Lead, written by the interpreter for its display tags.
namespace DisplayCode {
constexpr unsigned char Lead = 0xFF;
constexpr unsigned char LineBreak = 0xF0; // "br"
constexpr unsigned char Paragraph = 0xF1; // "p"
constexpr unsigned char Wait = 0xF2;      // "w"
constexpr unsigned char Pause = 0xF3;     // "pause"
constexpr unsigned char BoldOn = 0xF4;    // "b"
constexpr unsigned char BoldOff = 0xF5;   // "/b"
constexpr unsigned char ColourOn = 0xF6;  // "col"
constexpr unsigned char ColourOff = 0xF7; // "/col"
// Written by no tag: where a filed letter's text was handed to its pad anew, which began a line
// of its own there. The letter pad ends its line at it; the message view ignores it.
constexpr unsigned char LetterLine = 0xF8;
} // namespace DisplayCode

// The full-width space that indents a paragraph, in EUC-JP.
constexpr std::string_view IndentSpace = "\xA1\xA1";

// Characters that may not begin a line, in EUC-JP: ぁ ぃ ぅ ぇ え っ ゃ ゅ ょ ー 、 。 (the fifth
// is the full-size え; the small ぉ is not among them).
constexpr std::array<std::string_view, 12> KinsokuPairs = {
    "\xA4\xA1", "\xA4\xA3", "\xA4\xA5", "\xA4\xA7", "\xA4\xA8", "\xA4\xC3",
    "\xA4\xE3", "\xA4\xE5", "\xA4\xE7", "\xA1\xBC", "\xA1\xA2", "\xA1\xA3"};

inline unsigned char Byte(std::string_view text, std::size_t at) {
    return static_cast<unsigned char>(text[at]);
}

// Cuts the next piece off the front: a byte in 0xA1 to 0xFE takes the byte after it along;
// every other byte (ASCII, 0x8E, 0x8F, 0xFF) is a piece of its own. The text must not be empty.
std::string_view CutPiece(std::string_view &text);

// True when the piece is two bytes equal to one of KinsokuPairs.
bool IsKinsokuPiece(std::string_view piece);
