// The examples of docs/authoring.md are files here (tests/author/examples/NAME.mle, in UTF-8), so
// that the page can't drift from the tools: each is checked and played with --pages, what the
// tools say equals NAME.lint and NAME.pages, and the page shows the example and both word for word.

#include "QMBLint.h"
#include "QMBPlay.h"
#include "scenario_dir.h"

#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace {

std::string Read(const std::filesystem::path &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::vector<std::string> Lines(const std::string &text) {
    std::vector<std::string> lines;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// The folder an author would have: the pictures the script names, the message window's
// background, and the letter paper only when the story has letters.
void WritePictures(const TScenarioDir &dir, const std::string &script) {
    std::vector<std::string> names = {"mesback.bmp"};
    static const std::regex named("<(?:picture|album|header|footer) ([^ >]+)");
    for (std::sregex_iterator match(script.begin(), script.end(), named), end; match != end;
         ++match) {
        std::string name = (*match)[1];
        for (char &byte : name)
            if (byte >= 'A' && byte <= 'Z') byte = char(byte + 32);
        names.push_back(name);
    }
    if (script.find("<ml_receive>") != std::string::npos ||
        script.find("<ml_send>") != std::string::npos) {
        names.push_back("header.bmp");
        names.push_back("footer.bmp");
    }
    for (const std::string &name : names) {
        QImage picture(name == "mesback.bmp" ? QSize(585, 137) : QSize(630, 401),
                       QImage::Format_RGB32);
        picture.fill(QColor(20, 30, 80));
        picture.save(QString::fromStdString((dir.Path / name).string()), "BMP");
    }
}

TEST(Examples, EachExampleOfTheAuthorsPageIsWhatTheToolsSay) {
    const std::string page = Read(LUNALETTA_AUTHORING_DOC);
    ASSERT_FALSE(page.empty());
    // A line of a block on the page: indented by four blanks.
    const auto shown = [&](const std::string &line) {
        return page.find("\n    " + line + "\n") != std::string::npos;
    };
    int examples = 0;
    for (const auto &entry : std::filesystem::directory_iterator(LUNALETTA_EXAMPLES)) {
        if (entry.path().extension() != ".mle") continue;
        ++examples;
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        const std::string script = Read(entry.path());
        for (const std::string &line : Lines(script))
            EXPECT_TRUE(shown(line)) << "the page lacks the example's line: " << line;

        TScenarioDir dir;
        dir.Write("title.mle", script);
        WritePictures(dir, script);

        TQMBLint lint(dir.Path);
        lint.Check();
        std::string findings;
        for (const auto &finding : lint.Findings)
            findings += TQMBLint::Text(finding) + "\n";
        const auto lintFile = entry.path().parent_path() / (name + ".lint");
        EXPECT_EQ(findings, std::filesystem::exists(lintFile) ? Read(lintFile) : "");
        for (const std::string &line : Lines(findings))
            EXPECT_TRUE(shown(line)) << "the page lacks the checker's line: " << line;

        const std::filesystem::path previous = std::filesystem::current_path();
        std::filesystem::current_path(dir.Path);
        TQMBPlay play;
        play.Pages = true;
        play.Choices = {2};
        const std::vector<std::string> transcript = play.PlayOnce();
        std::filesystem::current_path(previous);
        std::string pages;
        for (const std::string &line : transcript)
            if (line.rfind(R"({"type":"page")", 0) == 0) pages += line + "\n";
        const auto pagesFile = entry.path().parent_path() / (name + ".pages");
        if (std::filesystem::exists(pagesFile)) {
            EXPECT_EQ(pages, Read(pagesFile));
            for (const std::string &line : Lines(pages))
                EXPECT_TRUE(shown(line)) << "the page lacks the page line: " << line;
        }
        if (findings.find(": error: ") == std::string::npos) {
            EXPECT_EQ(transcript.back(), R"({"type":"end"})");
        }
    }
    EXPECT_GE(examples, 4);
}

// The page and each tool's manual tell the same tool: every option and every exit status the
// manual gives is in the page's section on that tool, so a status or an option added to a tool
// and its manual but not to the page is caught here.
TEST(Examples, TheAuthorsPageGivesEveryOptionAndExitStatusOfEachToolsManual) {
    const std::string page = Read(LUNALETTA_AUTHORING_DOC);
    const std::pair<const char *, const char *> tools[] = {
        {"qmb-lint", "## Checking a scenario: qmb-lint"},
        {"qmb-play", "## Play-testing a scenario: qmb-play"},
        {"qmb-pack", "## Converting sources: qmb-pack"},
    };
    for (const auto &[tool, heading] : tools) {
        SCOPED_TRACE(tool);
        const size_t start = page.find(heading);
        ASSERT_NE(start, std::string::npos);
        const std::string section = page.substr(start, page.find("\n## ", start + 1) - start);
        const std::string manual =
            Read(std::filesystem::path(LUNALETTA_MAN_DIR) / (std::string(tool) + ".1"));
        ASSERT_FALSE(manual.empty());
        static const std::regex option(R"(\\-\\-([a-z]+(?:\\-[a-z]+)*))");
        for (std::sregex_iterator match(manual.begin(), manual.end(), option), end; match != end;
             ++match) {
            const std::string name =
                "--" + std::regex_replace((*match)[1].str(), std::regex(R"(\\-)"), "-");
            EXPECT_NE(section.find("`" + name), std::string::npos)
                << "the page lacks the option " << name;
        }
        const size_t status = manual.find(".SH EXIT STATUS");
        ASSERT_NE(status, std::string::npos);
        const std::string statuses = manual.substr(status, manual.find(".SH", status + 1) - status);
        static const std::regex number(R"(\b([0-9]+)\b)");
        const std::string told = section.substr(section.find("exit status"));
        for (std::sregex_iterator match(statuses.begin(), statuses.end(), number), end;
             match != end; ++match)
            EXPECT_TRUE(std::regex_search(told, std::regex("\\b" + (*match)[1].str() + "\\b")))
                << "the page lacks the exit status " << (*match)[1];
    }
}

} // namespace
