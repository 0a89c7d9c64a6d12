#pragma once

#include <string>
#include <string_view>

// The bodies of the fuzz targets, each run on one input. Each gives back what went wrong that no
// sanitizer would see (a wrong conversion, a view that makes no progress), or nothing when the
// input was handled soundly. The libFuzzer programs and the regression test that replays kept
// inputs in the normal build call the same functions.

// The input cut at every line "--FILE--" into title.mle, a.mle, b.mle, ... in a fresh folder,
// played from title.mle by the scripted player.
std::string FuzzStory(std::string_view input);
// The converter, through the cache and directly, against glibc's iconv on the same bytes.
std::string FuzzEuc(std::string_view input);
// The message view and the letter pad drawing the bytes as script text with display codes. Needs
// a QApplication; FuzzViewsSetUp makes an offscreen one when there is none.
void FuzzViewsSetUp();
std::string FuzzViews(std::string_view input);
// The bytes as a picture file loaded by the game's own loader; the first byte picks the format.
std::string FuzzPicture(std::string_view input);
// The bytes as a music file read by our MIDI reader, which checks a file before the synthesizer
// sees it; a file it takes must keep the reader's promises.
std::string FuzzMidi(std::string_view input);
// The bytes as a player's save: refused with a reason, or read, and then written again the same.
std::string FuzzSave(std::string_view input);
