/*
 * Builds a Graphviz dot picture of a story from three feeds that share node ids ("s:file:line" for
 * a section, "c:file:line:n" for a choice, "f:file" for a file, plus "start" and "end").
 * AddScripts takes the checker's sections, uses, never-run areas and errors. AddRun counts the
 * walked paths into NodeRuns and Edges, and AddChoice records each choice's phrases. Dot reads all
 * of this and writes one cluster per file, then the edges weighted by how many runs took them,
 * then a dashed edge for each phrase no run took. Write saves the text as it is, or pipes it
 * through the dot program to get SVG.
 */
#include "story_map.h"

#include "euc.h"

#include <QFile>
#include <QProcess>
#include <QSaveFile>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace {

// Text in a Graphviz HTML-like label.
std::string Html(const std::string &text) {
    // Escapes the four characters that would break an HTML-like label, so "a<b" becomes "a&lt;b";
    // every other byte, UTF-8 included, is copied as it is.
    std::string out;
    for (const char c : text) {
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else if (c == '>') out += "&gt;";
        else if (c == '"') out += "&quot;";
        else out += c;
    }
    return out;
}

// A quoted dot string.
std::string Quoted(const std::string &text) {
    // Backslash-escapes quotes and backslashes and turns newlines into spaces, so each id or label
    // stays one dot token on one line: a"b becomes "a\"b".
    std::string out = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c == '\n' ? ' ' : c;
    }
    return out + "\"";
}

// At most count characters of UTF-8 text, so one long line keeps the map readable.
std::string Cut(const std::string &text, size_t count) {
    // Counts characters by their UTF-8 lead byte: below 0x80 is 1 byte, 0xF0 and up is 4, 0xE0 and
    // up is 3, anything else is 2. Cut("abcdef", 4) stops at byte 4 and returns "abcd…", while
    // Cut("abcd", 4) reaches the end and returns the text with no ellipsis.
    size_t at = 0, characters = 0;
    while (at < text.size() && characters < count) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        at += lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        ++characters;
    }
    if (at >= text.size()) return text;
    return text.substr(0, at) + "…";
}

// The first words a section shows: its first line with text once tags are taken out, up to the
// end of the section.
std::string FirstWords(const std::string &file, int line) {
    // A file that cannot be opened reads no lines and gives an empty result. Bytes from '<' to '>'
    // are dropped as tags, and the rest goes through Readable.
    std::ifstream in(file, std::ios::binary);
    std::string raw;
    for (int at = 1; std::getline(in, raw); ++at) {
        if (at < line) continue;
        std::string text;
        bool inTag = false, closing = false;
        for (size_t position = 0; position < raw.size(); ++position) {
            const char c = raw[position];
            if (c == '<') {
                inTag = true;
                // closing tells whether the last tag begun on this line is an "</ml_" one; compare
                // gives false when fewer than five bytes remain.
                closing = raw.compare(position, 5, "</ml_") == 0;
                // On the lines after the section's first one, a section's closing tag ends the
                // search with nothing shown. The first line's own closing tag does not, so a
                // one-line section still shows its text.
                if (closing && at > line) return {};
            } else if (c == '>') {
                inTag = false;
            } else if (!inTag) {
                text += c;
            }
        }
        // Lines that are blank once tags are gone are skipped. The first one with text is trimmed
        // of leading blanks and cut to 18 characters.
        const std::string readable = Readable(text);
        if (readable.find_first_not_of(" \t\r") != std::string::npos)
            return Cut(readable.substr(readable.find_first_not_of(" \t\r")), 18);
        if (closing) return {};
    }
    return {};
}

// Shortens the three section tags to the word shown in bold on a node; any other kind is shown
// unchanged.
std::string KindName(const std::string &kind) {
    if (kind == "ml_event") return "event";
    if (kind == "ml_receive") return "receive";
    if (kind == "ml_send") return "send";
    return kind;
}

} // namespace

std::string TStoryMap::Node(const TStep &step) {
    const std::string section = step.File + ":" + std::to_string(step.Line);
    return step.Choice ? "c:" + section + ":" + std::to_string(step.Choice) : "s:" + section;
}

// The same choice met again replaces its phrases, so only the last list offered is drawn.
void TStoryMap::AddChoice(const TStep &choice, const std::vector<std::string> &phrases) {
    const std::string node = Node(choice);
    Choices[node] = phrases;
    ChoiceSection[node] = {choice.File, choice.Line};
}

// Each run starts from "start". The met and went sets make a node or edge count once per run even
// when the run loops, so NodeRuns and edge Runs count runs, not visits.
void TStoryMap::AddRun(const TRun &run) {
    ++Runs;
    std::string from = "start";
    std::set<std::string> met;
    std::set<std::tuple<std::string, std::string, std::string>> went;
    for (const TStep &step : run.Steps) {
        const std::string node = Node(step);
        FilesRun.insert(step.File);
        // Only section steps make a Sections entry. This gives a section met by a run a node even
        // if the checker never listed it.
        if (!step.Choice) Sections[{step.File, step.Line}].File = step.File;
        if (met.insert(node).second) ++NodeRuns[node];
        if (went.insert({from, node, step.Phrase}).second) ++Edges[{from, node, step.Phrase}].Runs;
        from = node;
    }
    // Only a run that reached the end gets an edge to "end".
    if (run.Ended && went.insert({from, "end", ""}).second) ++Edges[{from, "end", ""}].Runs;
    // What stopped the run, or what the game would have told in a box, stands where it happened.
    const std::string at = run.Steps.empty() ? "f:" + run.File : from;
    const auto add = [&](const std::string &fault) {
        std::vector<std::string> &faults = NodeFaults[at];
        // The same text from several runs is listed once.
        if (std::find(faults.begin(), faults.end(), fault) == faults.end()) faults.push_back(fault);
    };
    if (!run.Error.empty()) add("error: " + run.Error);
    for (const std::string &notice : run.Notices)
        add("notice: " + notice);
}

// Sections is ordered by file and then line, so the last match is the section with the greatest
// start line at or before the given line. Returns null when the line comes before the file's first
// section.
TStoryMap::TSectionInfo *TStoryMap::SectionAt(const std::string &file, int line) {
    TSectionInfo *found = nullptr;
    for (auto &[key, section] : Sections)
        if (key.first == file && key.second <= line) found = &section;
    return found;
}

void TStoryMap::AddScripts(const TQMBLint &lint,
                           const std::set<std::pair<std::string, int>> &areasRun) {
    // Files is replaced, not merged. Sections uses operator[] below, so entries already made by
    // runs are kept and filled in.
    Files = lint.ScriptFiles;
    for (const TQMBLint::TSection &section : lint.Sections) {
        TSectionInfo &info = Sections[{section.File, section.Line}];
        info.File = section.File;
        info.Line = section.Line;
        info.Kind = section.Kind;
        info.FirstLine = FirstWords(section.File, section.Line);
    }
    // Keyed by section pointer and use kind. The pointers stay valid because inserting into a
    // std::map does not move its entries. Within a section, rows come out sorted by kind.
    std::map<std::pair<TSectionInfo *, std::string>, std::vector<std::string>> names;
    for (const TQMBLint::TUse &use : lint.Uses) {
        // Uses that name another file become edges to that file's node instead of rows. Reaching
        // "end" is not drawn as a file.
        if (use.What == "next" || use.What == "fileread" || use.What == "include") {
            if (use.Name == "end") continue;
            // A "next" always starts from the file node. A fileread or include starts from the
            // section that holds it, or from the file node when it comes before any section.
            TSectionInfo *section = use.What == "next" ? nullptr : SectionAt(use.File, use.Line);
            const std::string from =
                section ? "s:" + section->File + ":" + std::to_string(section->Line)
                        : "f:" + use.File;
            // Setting Tag leaves Runs as it is, so an edge that a run also took keeps its count
            // and is drawn as a run edge.
            Edges[{from, "f:" + use.Name, ""}].Tag = use.What == "include" ? "include" : "fileread";
            continue;
        }
        TSectionInfo *section = SectionAt(use.File, use.Line);
        // Uses outside every section are dropped.
        if (!section) continue;
        std::vector<std::string> &list = names[{section, use.What}];
        const std::string name = Readable(use.Name);
        if (std::find(list.begin(), list.end(), name) == list.end()) list.push_back(name);
    }
    for (const auto &[key, list] : names) {
        // For example, kind "flagset" with names f1 and f2 gives the row "flagset: f1, f2", cut to
        // 40 characters.
        std::string row = key.second + ": ";
        for (size_t at = 0; at < list.size(); ++at)
            row += (at ? ", " : "") + list[at];
        key.first->Rows.push_back(Cut(row, 40));
    }
    // An area the walk never ran is noted on the section that holds it.
    for (const TQMBLint::TSection &area : lint.Areas)
        if (!areasRun.count({area.File, area.Line}))
            if (TSectionInfo *section = SectionAt(area.File, area.Line))
                section->Faults.push_back("<" + area.Kind + "> at line " +
                                          std::to_string(area.Line) + ": no path runs it");
    for (const TQMBLint::TFinding &finding : lint.Findings) {
        // Only errors are shown. Each becomes "line: error: message" on its section, or on its
        // file's node when no section holds the line.
        if (!finding.Error) continue;
        const std::string text = std::to_string(finding.Line) + ": error: " + finding.Message;
        if (TSectionInfo *section = SectionAt(finding.File, finding.Line))
            section->Faults.push_back(text);
        else
            NodeFaults["f:" + finding.File].push_back(text);
    }
}

std::string TStoryMap::Dot() const {
    std::ostringstream out;
    out << "digraph story {\n"
           "  graph [rankdir=TB, compound=true, fontname=\"sans-serif\", fontsize=11, "
           "nodesep=0.25, ranksep=0.35, newrank=true];\n"
           "  node [fontname=\"sans-serif\", fontsize=10, shape=box, style=rounded];\n"
           "  edge [fontname=\"sans-serif\", fontsize=9];\n"
           "  \"start\" [shape=circle, label=\"start\", style=filled, fillcolor=\"#dddddd\"];\n"
           "  \"end\" [shape=doublecircle, label=\"end\", style=filled, fillcolor=\"#dddddd\"];\n";
    // Each fault is cut to 60 characters and drawn as a red table row.
    const auto faultRows = [](const std::vector<std::string> &faults) {
        std::string rows;
        for (const std::string &fault : faults)
            rows += "<tr><td align=\"left\"><font color=\"#c00000\">" + Html(Cut(fault, 60)) +
                    "</font></td></tr>";
        return rows;
    };
    // Files come in the checker's order first; files known only from sections follow in map order.
    std::vector<std::string> files = Files;
    for (const auto &[key, section] : Sections)
        if (std::find(files.begin(), files.end(), key.first) == files.end())
            files.push_back(key.first);
    // The counter keeps cluster names unique, and the "cluster" prefix is what makes Graphviz draw
    // each subgraph as a framed box.
    int cluster = 0;
    for (const std::string &file : files) {
        // A file that no run read gets a dashed red frame.
        const bool read = FilesRun.count(file) > 0;
        out << "  subgraph cluster_" << cluster++ << " {\n    label=" << Quoted(file)
            << (read ? "" : ", style=dashed, color=\"#c00000\", fontcolor=\"#c00000\"") << ";\n";
        const auto fileFaults = NodeFaults.find("f:" + file);
        std::string fileLabel = "<table border=\"0\" cellspacing=\"0\"><tr><td><b>" + Html(file) +
                                "</b></td></tr>" + (read ? "" : "<tr><td><font color=\"#c00000\">"
                                                                "no path reads it</font></td></tr>");
        if (fileFaults != NodeFaults.end()) fileLabel += faultRows(fileFaults->second);
        // style="" clears the default rounded style set for all nodes, so the file node keeps the
        // folder shape.
        out << "    " << Quoted("f:" + file) << " [shape=folder, style=\"\", label=<" << fileLabel
            << "</table>>"
            << (fileFaults != NodeFaults.end() ? ", color=\"#c00000\", penwidth=2" : "") << "];\n";
        // Every section is scanned once for each file, and the sections of other files are
        // skipped.
        for (const auto &[key, section] : Sections) {
            if (key.first != file) continue;
            const std::string node = "s:" + file + ":" + std::to_string(key.second);
            const auto runs = NodeRuns.find(node);
            const bool run = runs != NodeRuns.end();
            // The checker's faults come first, then those from the runs.
            std::vector<std::string> faults = section.Faults;
            const auto met = NodeFaults.find(node);
            if (met != NodeFaults.end())
                faults.insert(faults.end(), met->second.begin(), met->second.end());
            std::string label = "<table border=\"0\" cellspacing=\"0\" cellpadding=\"1\"><tr><td><b>" +
                                Html(KindName(section.Kind)) + "</b>&#160;" + Html(file) + ":" +
                                std::to_string(key.second) + "</td></tr>";
            if (!section.FirstLine.empty())
                label += "<tr><td>" + Html(section.FirstLine) + "</td></tr>";
            for (const std::string &row : section.Rows)
                label += "<tr><td align=\"left\"><font point-size=\"8\">" + Html(row) +
                         "</font></td></tr>";
            // A section no run reached is filled pink and dashed. A reached section with faults
            // only gets a thick red border.
            if (!run)
                label += "<tr><td><font color=\"#c00000\">no path runs it</font></td></tr>";
            label += faultRows(faults) + "</table>";
            out << "    " << Quoted(node) << " [label=<" << label << ">, tooltip="
                << Quoted(std::to_string(run ? runs->second : 0) + " runs")
                << (!run ? ", style=\"rounded,filled,dashed\", fillcolor=\"#fbe3e3\", "
                           "color=\"#c00000\""
                         : !faults.empty() ? ", color=\"#c00000\", penwidth=2"
                                           : "")
                << "];\n";
        }
        for (const auto &[node, phrases] : Choices) {
            // AddChoice always fills both maps, so at() finds the choice's section.
            if (ChoiceSection.at(node).first != file) continue;
            std::string label = "choice";
            const auto met = NodeFaults.find(node);
            // Only the first fault of a choice is shown, as an outside label cut to 60 characters.
            out << "    " << Quoted(node) << " [shape=diamond, style=\"\", label=" << Quoted(label)
                << (met != NodeFaults.end() ? ", color=\"#c00000\", penwidth=2, xlabel=" +
                                                  Quoted(Cut(met->second.front(), 60))
                                            : "")
                << "];\n";
        }
        out << "  }\n";
    }
    // most starts at 1, so the division below is safe even when every edge has zero runs.
    int most = 1;
    for (const auto &[ends, edge] : Edges)
        most = std::max(most, edge.Runs);
    for (const auto &[ends, edge] : Edges) {
        const auto &[from, to, phrase] = ends;
        out << "  " << Quoted(from) << " -> " << Quoted(to) << " [";
        // An edge known only from the scripts is drawn grey and dashed, with constraint=false so
        // it does not change the ranking of nodes.
        if (!edge.Tag.empty() && edge.Runs == 0) {
            out << "style=dashed, color=\"#888888\", fontcolor=\"#888888\", label="
                << Quoted(edge.Tag) << ", constraint=false";
        } else {
            // Integer division: with most 10, an edge of 4 runs gets width 1 + 20 / 10 = 3, and
            // the busiest edge gets 6.
            out << "penwidth=" << 1 + 5 * edge.Runs / most
                << ", tooltip=" << Quoted(std::to_string(edge.Runs) + " runs");
            if (!phrase.empty()) out << ", label=" << Quoted(Cut(phrase, 14));
        }
        out << "];\n";
    }
    // The choices whose phrases no run took: none when every path is walked, but a walk cut
    // short by --max-paths leaves some.
    for (const auto &[node, phrases] : Choices) {
        // The phrases already taken are the phrases on edges that leave this choice.
        std::set<std::string> taken;
        for (const auto &[ends, edge] : Edges)
            if (std::get<0>(ends) == node) taken.insert(std::get<2>(ends));
        for (size_t at = 0; at < phrases.size(); ++at) {
            if (taken.count(phrases[at])) continue;
            // The phrase's index keeps each target node's id unique.
            const std::string untaken = node + ":untaken:" + std::to_string(at);
            out << "  " << Quoted(untaken)
                << " [shape=plaintext, fontcolor=\"#c00000\", label=\"no path takes it\"];\n  "
                << Quoted(node) << " -> " << Quoted(untaken) << " [style=dashed, color=\"#c00000\", "
                << "fontcolor=\"#c00000\", label=" << Quoted(Cut(phrases[at], 14)) << "];\n";
        }
    }
    out << "}\n";
    return out.str();
}

std::string TStoryMap::Write(const std::string &path, const std::string &dot) {
    // The path must be longer than the suffix, so a bare ".svg" is rejected.
    const auto ends = [&](const std::string &suffix) {
        return path.size() > suffix.size() &&
               path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
    };
    // QSaveFile writes to a temporary file and replaces the target only on commit, which keeps a
    // failed write from leaving half a map.
    QSaveFile file(QString::fromStdString(path));
    if (ends(".dot")) {
        if (!file.open(QIODevice::WriteOnly) || file.write(dot.data(), qint64(dot.size())) !=
                                                    qint64(dot.size()) || !file.commit())
            return path + ": " + file.errorString().toStdString();
        return {};
    }
    if (!ends(".svg")) return path + ": the map is written as FILE.svg or FILE.dot";
    // Looks up dot on the PATH.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dot"));
    if (program.isEmpty())
        return "the dot program is not installed (Debian package graphviz): install it to draw " +
               path + ", or write the map as FILE.dot";
    QProcess process;
    // With -Tsvg, dot reads the graph on standard input and writes SVG to standard output.
    process.start(program, {QStringLiteral("-Tsvg")});
    if (!process.waitForStarted()) return "dot: " + process.errorString().toStdString();
    process.write(dot.data(), qint64(dot.size()));
    // Closing the write channel gives dot the end of its input; without it dot would keep waiting
    // and time out.
    process.closeWriteChannel();
    // Waits at most 120000 ms (two minutes). Any failure returns dot's own error output.
    if (!process.waitForFinished(120000) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return "dot could not draw the map: " +
               process.readAllStandardError().trimmed().toStdString();
    const QByteArray svg = process.readAllStandardOutput();
    // The target is opened only after dot has succeeded, so a failed drawing leaves any earlier
    // file untouched.
    if (!file.open(QIODevice::WriteOnly) || file.write(svg) != svg.size() || !file.commit())
        return path + ": " + file.errorString().toStdString();
    return {};
}
