#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

// What the morph browser lists: the banks and folders of the shipped and of the user's morph roots. It reads names
// only, never a bank's contents. Message thread.
namespace bt6::ui::synthed::logic {

/// The file's name without an exact ".morph" ending, unless that is all of it.
std::string morphDisplayName(const std::string& path);

struct MorphRow {
    juce::String label;
    std::string path; ///< Empty for the parent row.
    bool isFolder = false;
    bool isParent = false;
};

/// The two roots; either may be missing. The base is the shipped one when it exists, else the user's.
struct MorphRoots {
    juce::File shipped, user;

    juce::File base() const { return shipped != juce::File() ? shipped : user; }
    bool isRoot(const juce::File& folder) const
    {
        return folder != juce::File() && (folder == shipped || folder == user);
    }
};

/// Keeps only the roots that exist as folders.
MorphRoots existingRoots(const juce::File& shipped, const juce::File& user);

/// The text shown when neither root exists.
juce::String missingRootsMessage(const MorphRoots& asked);

/// The folder that a browser with no folder yet opens: the remembered one when it is an existing absolute folder,
/// else the base.
juce::File startFolder(const MorphRoots&, const std::string& remembered);

/// The rows of `folder`: a parent row unless it is a root or has no parent, then the sub-folders, then the banks,
/// each group sorted by path. At a root both roots are listed together.
std::vector<MorphRow> listMorphFolder(const MorphRoots&, const juce::File& folder);

/// Where going up from `folder` leads: the merged root view when its parent is a root.
juce::File parentFolder(const MorphRoots&, const juce::File& folder);

} // namespace bt6::ui::synthed::logic
