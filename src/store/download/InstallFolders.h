#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace bt6::core::store {

/// A folder name from a service as one safe segment: control bytes and the characters that no file system takes
/// become "_", trailing dots and spaces go, a device name gains a leading "_"; empty when nothing is left, or
/// for "." and "..".
std::string safeFolderSegment(std::string_view segment);

/// The folders from the root down to a pack's install folder, one for each segment of the pack's folder text
/// ("/" and "\" both split it; each segment made safe, empty ones dropped); the last is where the pack's files go,
/// the root itself when no segment is left. Every one lies below the root.
std::vector<std::string> installFolders(const std::string& root, std::string_view folder);

} // namespace bt6::core::store
