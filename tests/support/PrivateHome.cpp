#include "support/PrivateHome.h"

#include <cstdlib>
#include <random>
#include <stdexcept>
#include <string>

namespace bt6::test {

namespace files = std::filesystem;

PrivateHome::PrivateHome()
{
    // Named in six digits: the drum of a set that names none is guessed from the words of the folders that hold
    // it, and random letters may spell one; a longer run of digits in a stored path reads as an overlong number.
    static const auto systemTemp = files::temp_directory_path();
    static std::mt19937 number{std::random_device{}()};
    for (bool created = false; !created;) {
        root = systemTemp / ("bt6-test-" + std::to_string(100000 + number() % 900000));
        std::error_code error;
        created = files::create_directory(root, error);
        if (error)
            throw std::runtime_error("cannot create " + root.string());
    }
    files::permissions(root, files::perms::owner_all);

    const std::pair<const char*, const char*> folders[] = {{"HOME", "home"},
                                                           {"XDG_CONFIG_HOME", "home/.config"},
                                                           {"XDG_DATA_HOME", "home/.local/share"},
                                                           {"XDG_CACHE_HOME", "home/.cache"},
                                                           {"XDG_STATE_HOME", "home/.local/state"},
                                                           {"TMPDIR", "tmp"}};
    for (const auto& [variable, folder] : folders) {
        files::create_directories(root / folder);
        setenv(variable, (root / folder).c_str(), 1);
    }
    files::create_directories(root / "scratch");
}

PrivateHome::~PrivateHome()
{
    std::error_code ignored;
    files::remove_all(root, ignored);
}

files::path homeFolder()
{
    return std::getenv("HOME");
}

std::string scratchPath(const std::string& name)
{
    const auto path = homeFolder().parent_path() / "scratch" / name;
    files::create_directories(path.parent_path());
    return path;
}

std::string buildPath(const std::string& relative)
{
    return files::canonical("/proc/self/exe").parent_path().parent_path() / relative;
}

std::string sourcePath(const std::string& relative)
{
    return files::canonical(buildPath("source")) / relative;
}

} // namespace bt6::test
