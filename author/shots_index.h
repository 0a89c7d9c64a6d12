#pragma once

#include <cstdio>
#include <string>

// The pictures of a --shots folder as one page an author leafs through in a browser: every path
// in the order it was walked, each phrase taken where it was taken, the pages and letters in the
// order the player saw them, and how the path ended. It is written as the runs go, so a walk of
// any length holds none of it, to a file beside it that is renamed to index.html when whole.
class TShotsIndex {
public:
    // Starts the page in the folder; throws when it can't be written.
    explicit TShotsIndex(const std::string &folder);
    ~TShotsIndex(); // an index never finished is removed, and the last whole one kept
    TShotsIndex(const TShotsIndex &) = delete;
    TShotsIndex &operator=(const TShotsIndex &) = delete;

    void BeginPath(const std::string &name);
    // A picture of the folder: "page" or "letter". Hidden: a page drawn while the message display
    // was off. Unfiled: a letter whose title was listed already, so its list shows an earlier one.
    void Picture(const std::string &file, const std::string &kind, bool hidden, bool unfiled);
    // A phrase taken at a choice, its text in UTF-8.
    void Choice(int value, const std::string &text);
    // How the path ended, in UTF-8: its choices and "reached the end", an error, or a merge.
    void EndPath(const std::string &outcome, bool failed);
    // Closes the page and puts it in place as index.html.
    void Finish();

    // Text for the page, its markup characters escaped.
    static std::string Escaped(const std::string &text);

private:
    std::string Folder;
    std::string Temporary;
    std::FILE *File = nullptr;
    int Pages = 0;

    void Write(const std::string &text);
};
