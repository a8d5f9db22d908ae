#pragma once

#include <string>

/// A cached set that the user has edited is marked with an empty companion file, so that the cache never deletes it.
namespace bt6::core::keepfiles {

/// Only for a set that lies directly in the cache folder. Returns whether the companion exists afterwards.
bool write(const std::string& cacheFolder, const std::string& setPath);

bool isKept(const std::string& setPath);

} // namespace bt6::core::keepfiles
