/*
 * Finds the user's folders from environment variables first, then from the password database or
 * the desktop's settings file, and last from fixed names. Each call looks afresh and nothing is
 * cached. The lookups build on one another: the well-known folders need the config folder, and
 * that needs the home folder. Nothing is created or checked for existence.
 */
#include "platform/UserFolders.h"

#include "platform/PathText.h"

#include <array>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <pwd.h>
#include <unistd.h>

namespace bt6::platform {
namespace {

/// The XDG rules say to ignore a relative path.
std::optional<std::string> absoluteFromEnvironment(const char* variable)
{
    const char* value = std::getenv(variable);
    // An empty value fails this test too, so it counts as unset.
    if (value && value[0] == '/')
        return value;
    return std::nullopt;
}

/// Looks in user-dirs.dirs for a line like `XDG_DESKTOP_DIR="$HOME/Schreibtisch"`.
std::string wellKnownFolder(const std::string& key, std::string_view fallbackName)
{
    constexpr std::string_view home = "$HOME";
    const auto prefix = key + "=\"";

    // A file that cannot be opened yields no lines, which leads to the fallback.
    std::ifstream settings(fs::joinPath(userConfigFolder(), "user-dirs.dirs"));
    for (std::string line; std::getline(settings, line);) {
        if (!line.starts_with(prefix))
            continue;
        // The text between the quotes. With no closing quote, rfind finds the one in the prefix,
        // the length wraps to npos and the rest of the line is taken.
        const auto folder = line.substr(prefix.size(), line.rfind('"') - prefix.size());
        // "$HOME/Music" keeps "/Music" and puts the home folder in front.
        if (folder.starts_with(home))
            return homeFolder() + folder.substr(home.size());
        if (folder.starts_with('/'))
            return folder;
    }
    return fs::joinPath(homeFolder(), fallbackName);
}

} // namespace

std::string homeFolder()
{
    if (const auto home = absoluteFromEnvironment("HOME"))
        return *home;

    passwd entry{};
    passwd* found = nullptr;
    std::array<char, 4096> texts;
    getpwuid_r(getuid(), &entry, texts.data(), texts.size(), &found);
    // An entry that is missing or does not fit the buffer leaves found null. The folder's text
    // lies in the local buffer and is copied into the returned string.
    return found && found->pw_dir[0] == '/' ? found->pw_dir : temporaryFolder();
}

std::string userDataFolder()
{
    return absoluteFromEnvironment("XDG_DATA_HOME").value_or(fs::joinPath(homeFolder(), ".local/share"));
}

std::string userConfigFolder()
{
    return absoluteFromEnvironment("XDG_CONFIG_HOME").value_or(fs::joinPath(homeFolder(), ".config"));
}

std::string desktopFolder()
{
    return wellKnownFolder("XDG_DESKTOP_DIR", "Desktop");
}

std::string documentsFolder()
{
    return wellKnownFolder("XDG_DOCUMENTS_DIR", "Documents");
}

std::string musicFolder()
{
    return wellKnownFolder("XDG_MUSIC_DIR", "Music");
}

std::string downloadsFolder()
{
    return wellKnownFolder("XDG_DOWNLOAD_DIR", "Downloads");
}

std::string temporaryFolder()
{
    return absoluteFromEnvironment("TMPDIR").value_or("/tmp");
}

} // namespace bt6::platform
