#include "support/PrivateHome.h"

#include <cstdlib>
#include <stdexcept>

namespace bt6::test {

namespace files = std::filesystem;

PrivateHome::PrivateHome()
{
    static const auto systemTemp = files::temp_directory_path();
    std::string pattern = systemTemp / "bt6-test-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create " + pattern);
    root = pattern;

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
