/*
 * Creates a scenario folder under the system temporary directory with a random numeric suffix and
 * makes it the working directory until destruction, then removes it. TInFolder switches to an
 * existing folder and switches back, creating and removing nothing.
 */
#include "scenario_dir.h"

#include "euc.h"

#include <fstream>
#include <random>
#include <stdexcept>

TScenarioDir::TScenarioDir() : Previous(std::filesystem::current_path()) {
    std::random_device random;
    Path = std::filesystem::temp_directory_path() / ("lunaletta-" + std::to_string(random()));
    std::filesystem::create_directories(Path);
    std::filesystem::current_path(Path);
}

TScenarioDir::~TScenarioDir() {
    // The earlier working directory comes back before removal. Removal errors land in ignored
    // rather than throwing out of the destructor.
    std::filesystem::current_path(Previous);
    std::error_code ignored;
    std::filesystem::remove_all(Path, ignored);
}

TInFolder::TInFolder(const std::filesystem::path &folder)
    : Previous(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
}

TInFolder::~TInFolder() { std::filesystem::current_path(Previous); }

void TScenarioDir::Write(const std::string &name, const std::string &utf8) const {
    WriteBytes(name, Euc(utf8));
}

void TScenarioDir::WriteBytes(const std::string &name, const std::string &bytes) const {
    std::ofstream file(Path / name, std::ios::binary);
    file.write(bytes.data(), std::streamsize(bytes.size()));
    if (!file) throw std::runtime_error("can't write " + name);
}
