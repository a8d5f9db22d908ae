#pragma once

#include <string>
#include <string_view>

/// Paths as UTF-8 text; nothing here touches the disk.
/// Sessions and sample sets travel between systems, so '\' separates too unless a function says otherwise.
namespace bt6::fs {

/// Either side alone when the other is empty.
std::string joinPath(std::string_view directory, std::string_view name);

/// The text after the last separator.
std::string fileName(std::string_view path);

/// The text before the last separator; empty when there is none.
std::string parentPath(std::string_view path);

/// The file name without its last extension. A leading dot starts no extension.
std::string fileStem(std::string_view path);

/// The file name's last extension in lower case, with its dot.
std::string extension(std::string_view path);

/// The text after the last dot in lower case, without the dot. Only '/' separates.
std::string lowerExtension(std::string_view path);

bool isAudioFileExtension(std::string_view path);

/// Resolved against the working folder, without "." and "..", with '/' between components and none at the end.
/// Links are not followed. In a path of this system, one that has no drive or share, '\' is part of a name.
std::string absolutePath(std::string_view path);

/// A to Z as a to z; every other byte unchanged.
std::string asciiLower(std::string_view text);

bool isValidUtf8(std::string_view text) noexcept;

/// How many UTF-16 units valid UTF-8 text needs.
std::size_t utf16Length(std::string_view text) noexcept;

} // namespace bt6::fs
