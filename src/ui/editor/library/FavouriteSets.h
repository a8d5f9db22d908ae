#pragma once

#include "core/Lane.h"
#include "library/index/IndexRecord.h"
#include "ui/editor/loading/LaneLoading.h"

#include <juce_core/juce_core.h>

namespace bt6::ui::editor {

struct EditorContext;
class LibraryLink;

/// The user's favourite sets, and how each remembers the lane that played it: while the set plays on in that lane its
/// remembered settings follow the lane's, and a later load from a list may bring them back. The favourites table is
/// the library index's. Message thread.
class FavouriteSets {
public:
    FavouriteSets(EditorContext&, LibraryLink&);

    void setFavourites(const juce::Array<juce::File>& files, bool on);
    void rememberLaneSettings(const lib::Fingerprint& id, const std::string& path, bool on);

    /// Of the file browser's folder, in its order.
    juce::Array<juce::File> favouritePaths() const;
    std::uint64_t countFavourites(const juce::Array<juce::File>& files) const;

    /// Every tick: the remembered settings follow their lanes, and are written a second after the last change.
    void syncFavouriteLaneSettings();

    /// As the editor closes.
    void saveIfChanged();

    /// The favourite that the file is, with the settings that it remembers; empty for a file that is none.
    std::optional<FavouriteLoad> lookUp(const std::string& path) const;

    /// Runs after favourites were added or removed, for the lists and browsers to show it.
    std::function<void()> onChanged;

    bool isFavourite(const lib::Fingerprint& id) const;

    /// After a user load: the lane's remembered settings now belong to the favourite that came with it, if any.
    void userLoadFinished(const UserLoad&);

private:
    struct Remembered {
        lib::Fingerprint id{};
        std::string path;
        fmt::Bytes data;
        bool present = false;
    };

    std::optional<int> laneThatPlays(const std::string& path) const;
    fmt::Bytes laneSettingsBytes(int lane) const;
    const lib::IndexRecord* browsed(const std::string& path, const lib::IndexSnapshot& snapshot) const;

    EditorContext& editor;
    LibraryLink& link;
    core::PerLane<Remembered> remembered{};
    bool dirty = false;
    double saveDueMs = 0.0;
};

} // namespace bt6::ui::editor
