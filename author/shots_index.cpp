/*
 * Builds index.html for a shots folder by streaming HTML into index.html.part as paths are
 * reported. Calls run BeginPath, then Picture and Choice, then EndPath for each path, and Finish
 * last. Finish flushes, syncs, closes and renames the part file into place, then syncs the folder.
 * If Finish never runs, the destructor deletes the part file and leaves any earlier index.html as
 * it was.
 */
#include "shots_index.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

TShotsIndex::TShotsIndex(const std::string &folder)
    : Folder(folder), Temporary(folder + "/index.html.part") {
    // The "e" mode flag opens the file close-on-exec.
    File = std::fopen(Temporary.c_str(), "we");
    if (!File) throw std::runtime_error(Temporary + ": " + std::strerror(errno));
    // Well-formed as XML too, so any parser reads it the way a browser does.
    Write("<!DOCTYPE html>\n<html lang=\"ja\">\n<head>\n<meta charset=\"utf-8\"/>\n"
          "<title>qmb-play --shots</title>\n<style>\n"
          "section { margin-bottom: 3em; }\n"
          "figure { margin: 0.5em 0; }\n"
          "figure.hidden img { opacity: 0.4; }\n"
          "p.choice { font-weight: bold; }\n"
          "p.failed { color: #a00000; }\n"
          "</style>\n</head>\n<body>\n");
}

TShotsIndex::~TShotsIndex() {
    if (!File) return;
    std::fclose(File);
    ::unlink(Temporary.c_str());
}

// Escapes the characters that are special in text and double-quoted attributes, and turns newlines
// into <br/>. For example, "a<b\nc" becomes "a&lt;b<br/>c".
std::string TShotsIndex::Escaped(const std::string &text) {
    std::string escaped;
    for (const char byte : text) {
        switch (byte) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        case '\n': escaped += "<br/>"; break;
        default: escaped += byte;
        }
    }
    return escaped;
}

// A short write throws with the errno text, naming the part file.
void TShotsIndex::Write(const std::string &text) {
    if (std::fwrite(text.data(), 1, text.size(), File) != text.size())
        throw std::runtime_error(Temporary + ": " + std::strerror(errno));
}

// Resets Pages so page captions number from 1 within each path.
void TShotsIndex::BeginPath(const std::string &name) {
    Pages = 0;
    Write("<section id=\"" + Escaped(name) + "\">\n<h2>" + Escaped(name) + "</h2>\n");
}

// Only pages advance the counter. For example, a hidden first page is captioned "page 1, hidden:
// …", and a letter after it stays "letter". The caption serves as both the alt text and the
// figcaption.
void TShotsIndex::Picture(const std::string &file, const std::string &kind, bool hidden,
                          bool unfiled) {
    std::string caption;
    if (kind == "page") caption = "page " + std::to_string(++Pages);
    else caption = "letter";
    if (hidden) caption += ", hidden: drawn while the message display is off";
    if (unfiled) caption += ", not filed: its title is listed already";
    Write("<figure class=\"" + kind + (hidden ? " hidden" : "") + "\"><img src=\"" +
          Escaped(file) + "\" alt=\"" + Escaped(caption) + "\"/><figcaption>" + Escaped(caption) +
          "</figcaption></figure>\n");
}

void TShotsIndex::Choice(int value, const std::string &text) {
    Write("<p class=\"choice\">→ " + Escaped(text) + " (" + std::to_string(value) + ")</p>\n");
}

void TShotsIndex::EndPath(const std::string &outcome, bool failed) {
    Write(std::string("<p class=\"") + (failed ? "end failed" : "end") + "\">" + Escaped(outcome) +
          "</p>\n</section>\n");
}

void TShotsIndex::Finish() {
    Write("</body>\n</html>\n");
    // Flush and fsync come before the close, so the data is on disk before the rename makes it
    // visible as index.html.
    const bool flushed = std::fflush(File) == 0 && ::fsync(::fileno(File)) == 0;
    const bool closed = std::fclose(File) == 0;
    // Set to null so the destructor neither closes it again nor unlinks the renamed file.
    File = nullptr;
    const std::string index = Folder + "/index.html";
    if (!flushed || !closed || std::rename(Temporary.c_str(), index.c_str()) != 0) {
        // errno is saved first because unlink may overwrite it.
        const int error = errno;
        ::unlink(Temporary.c_str());
        throw std::runtime_error(index + ": " + std::strerror(error));
    }
    // The rename itself is on disk only once the folder is.
    const int folder = ::open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // A folder that cannot be opened is skipped, since the index is already in place.
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}
