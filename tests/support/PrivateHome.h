#pragma once

#include <filesystem>

namespace bt6::test {

/// Points HOME, the XDG folders and TMPDIR into a fresh folder, which goes when the object does.
/// Every test runs inside one, so no test meets the user's files or another test's.
class PrivateHome {
public:
    PrivateHome();
    ~PrivateHome();
    PrivateHome(const PrivateHome&) = delete;
    PrivateHome& operator=(const PrivateHome&) = delete;

private:
    std::filesystem::path root;
};

/// The running test's home folder.
std::filesystem::path homeFolder();

/// A path for a file of the running test's own; the folder that holds it exists.
std::string scratchPath(const std::string& name);

/// A file that the build made or that the source tree holds, relative to the root of either.
std::string buildPath(const std::string& relative);
std::string sourcePath(const std::string& relative);

} // namespace bt6::test
