#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bt6::lib {

/// A folder that the user picked.
struct FolderChoice {
    std::string path;
    std::string resolvedPath = {}; ///< Where its links lead, if that is another folder.

    /// Follows the links on disk.
    static FolderChoice of(const std::string& path);
};

/// The outcome of a change to the locations.
struct LocationEdit {
    enum class Code {
        Accepted = 0,
        Unreadable = 1,
        AlreadyListed = 2,
        InsideListed = 3,
        HoldsListed = 4,
        MainFolderStays = 5,
    };

    Code code = Code::Accepted;
    std::string conflictingFolder = {};

    bool accepted() const noexcept { return code == Code::Accepted; }
};

/// What the user is told about a refusal; `name` is that of the conflicting folder.
std::string locationEditMessage(LocationEdit::Code, std::string_view name);

struct LibraryFolder {
    std::string path;
    bool isMain = false;

    bool operator==(const LibraryFolder&) const = default;
};

/// The folders of the sample library. No edit lets one lie inside another, so no file is indexed twice.
/// A plain record: whether the default folder exists is the caller's to say.
struct LibraryLocations {
    std::string mainPath;                       ///< The default folder.
    std::string fallbackPath = {};              ///< Stands in for it while it is missing.
    std::vector<std::string> extraFolders = {}; ///< In the user's order.

    const std::string& root(bool defaultFolderExists) const noexcept;

    /// The main folder first.
    std::vector<LibraryFolder> folders(bool defaultFolderExists) const;

    LocationEdit addFolder(bool defaultFolderExists, const FolderChoice&);
    LocationEdit removeFolder(bool defaultFolderExists, std::string_view path);

    /// Puts the choice in a listed folder's place.
    LocationEdit relocateFolder(bool defaultFolderExists, std::string_view oldPath, const FolderChoice&);

    /// Once the default folder is back, its stand-in becomes an extra folder. True when that changed the record.
    bool retireFallbackPath(bool defaultFolderExists);

    /// The fallback path and the extra folders as JSON; the main path follows from the user's data folder.
    std::string toText() const;
    static LibraryLocations fromText(std::string mainPath, std::string_view text);

    bool operator==(const LibraryLocations&) const = default;
};

/// A folder as the settings page lists it.
struct LocationRow {
    std::string path;
    std::string displayPath; ///< With "~" for the home folder.
    std::string name;        ///< With its parent's name where two folders would read alike.
    bool isMain = false;
    bool missing = false;
};

std::vector<LocationRow> libraryLocationRows(const std::vector<LibraryFolder>&);

} // namespace bt6::lib
