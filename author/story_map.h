#pragma once

#include "QMBLint.h"

#include <map>
#include <set>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

// The map of a story an author works from: each script file a cluster, each section a node with
// what it sets, tests, files and adds to the album, each choice a node with its phrases on the
// ways out of it, and the ways the walk of every path really went, as wide as the runs that went
// them. What no path runs and the errors met on the way stand out at their places. Written in
// Graphviz's dot language; drawn as SVG by the dot program.
class TStoryMap {
public:
    // One run of the walk, as the map needs it: the sections and choices in the order the run met
    // them, each with the phrase taken to reach it (empty but after a choice).
    struct TStep {
        std::string File;
        int Line = 1;    // of the section
        int Choice = 0;  // 0 for the section, n for the n-th choice met since it started
        std::string Phrase;
    };
    struct TRun {
        std::vector<TStep> Steps;
        bool Ended = false; // reached the end of the story
        std::string Error;  // what stopped it, when it ended with an error
        std::vector<std::string> Notices;
        std::string File; // the script file the run was in last
    };

    // A choice as the palette offers it: its phrases, in UTF-8.
    void AddChoice(const TStep &choice, const std::vector<std::string> &phrases);
    void AddRun(const TRun &run);
    // What the checker found in the scripts (files, sections, areas, names, letters, album, the
    // files they read, its errors), and the areas the walk ran; the first line of each section is
    // read from its file in the working directory.
    void AddScripts(const TQMBLint &lint, const std::set<std::pair<std::string, int>> &areasRun);

    std::string Dot() const;

    // Writes the map to a file named ".dot" or ".svg", whole or not at all; the SVG is drawn by
    // the dot program. Empty on success, otherwise what went wrong.
    static std::string Write(const std::string &path, const std::string &dot);

private:
    struct TSectionInfo {
        std::string File;
        int Line = 1;
        std::string Kind;
        std::string FirstLine;
        std::vector<std::string> Rows;   // sets, tests, letters, album
        std::vector<std::string> Faults; // never-run areas, errors, notices
        int Runs = 0;
    };
    struct TEdge {
        int Runs = 0;
        std::string Tag; // "fileread" or "include": a way the text has, whether or not a run took it
    };
    using TKey = std::pair<std::string, int>; // file, line of a section

    static std::string Node(const TStep &step);
    // The section of a file the line is in: the last one starting at or before it.
    TSectionInfo *SectionAt(const std::string &file, int line);

    std::vector<std::string> Files; // in the order the checker met them
    std::set<std::string> FilesRun; // read by some run
    std::map<TKey, TSectionInfo> Sections;
    std::map<std::string, std::vector<std::string>> Choices; // node -> phrases
    std::map<std::string, TKey> ChoiceSection;
    std::map<std::string, int> NodeRuns;
    // From, to, and the phrase taken on the way: a choice has an edge for each phrase.
    std::map<std::tuple<std::string, std::string, std::string>, TEdge> Edges;
    std::map<std::string, std::vector<std::string>> NodeFaults; // errors and notices of the runs
    int Runs = 0;
};
