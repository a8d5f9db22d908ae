#pragma once

#include <string>

/// The desktop's trash as the freedesktop.org specification lays it out: a moved item lies in "files", and a record
/// in "info" says where it came from and when, so that a file manager can put it back.
namespace bt6::platform {

/// The data home's "Trash" folder. Nothing is created.
std::string userTrashFolder();

enum class TrashResult {
    Moved,
    NotFound,       ///< Nothing is at the path.
    NoTrash,        ///< The trash folder cannot be made or written.
    OtherDevice,    ///< The item lies on another file system than the trash; it stays where it is.
    Failed,         ///< The move failed; the item stays where it is.
};

/// Moves a file or folder into `trashFolder`, making the folder and its "files" and "info" when they are missing.
/// Never deletes: whenever the item cannot be moved it is left in place. Any thread; the file system is the only state.
TrashResult moveToTrash(const std::string& path, const std::string& trashFolder);

} // namespace bt6::platform
