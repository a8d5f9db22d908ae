#pragma once

#include "format/model/DrumType.h"
#include "import/DropImport.h"
#include "ui/editor/EditorContext.h"
#include "ui/editor/drops/DropAffordance.h"
#include "ui/shell/FileDropPlan.h"

namespace bt6::ui::editor {

/// The paths, with each folder replaced by its visible files in natural order.
std::vector<std::string> expandDroppedPaths(const juce::StringArray& paths);

/// The drum that the library lists the set under, else what the set says of itself, else what its path suggests. It
/// may read the file.
lib::DrumType drumTypeOfPath(const std::string& path, const lib::IndexSnapshot& library);

/// Files from the desktop: a set or one audio file goes into a lane, several become a new set first, and a hi-hat or
/// tom set may go into one row of its lane. Points are the shell's.
class FileDrops {
public:
    explicit FileDrops(EditorContext&);

    static bool isInterestedIn(const juce::StringArray& paths);

    void dragMoved(const juce::StringArray& paths, juce::Point<int>);
    void dragEnded();
    void drop(const juce::StringArray& paths, juce::Point<int>);

private:
    struct RowDrop {
        int row = 0;
        std::string setPath;
        bool fits = false;
    };

    std::optional<RowDrop> rowDropAt(const juce::StringArray& paths, juce::Point<int>);
    shell::FileDropPlan makePlan(const juce::StringArray& paths) const;
    int laneAt(const shell::FileDropPlan&, juce::Point<int>) const;
    void highlight(int lane, int row);
    void runDropImport(const std::vector<std::string>& files, int lane);
    void finishDropImport(const core::DropQubBuild&, int lane);

    EditorContext& editor;
    DropAffordance affordance;

    // Kept for the length of a drag, as both touch the disk.
    std::optional<shell::FileDropPlan> dragPlan;
    std::optional<lib::DrumType> draggedDrumType;

    LazyThreadPool dropPool{"Brontal6 Drop Import"};
};

} // namespace bt6::ui::editor
