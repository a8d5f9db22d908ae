#pragma once

#include "ui/community/logic/FolderShareModel.h"
#include "ui/community/share/FolderShareHooks.h"
#include "ui/widgets/theme/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// The two lists of the folder share sheet: the folder's files before the share starts, with what becomes of each,
// and the members of the run with how far each has got. They read the model; the file list also writes a file's
// chosen drum. Only rows inside the clip are painted. Message thread.
namespace bt6::ui::community {

inline constexpr int folderRowHeight = 44;
inline constexpr int memberRowHeight = 46;

class FolderRowsView final : public juce::Component {
public:
    FolderRowsView(logic::FolderShareModel& model, const FolderShareHooks* hooks);
    ~FolderRowsView() override;

    /// After a drum choice.
    std::function<void()> onChange;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;

    /// The columns of a row: play, file, drum, length and what it will be.
    struct Columns {
        juce::Rectangle<int> play, file, drum, length, willBe;
    };
    static Columns columnsFor(int width, int top);

private:
    void showDrumMenu(std::size_t row, juce::Rectangle<int> screenArea);

    logic::FolderShareModel& model;
    const FolderShareHooks* hooks;
};

class FolderProgressView final : public juce::Component {
public:
    explicit FolderProgressView(logic::FolderShareModel& model);
    ~FolderProgressView() override;

    void paint(juce::Graphics&) override;

private:
    logic::FolderShareModel& model;
};

/// The colour of a member's state and its text.
ThemeColour memberStateColour(logic::MemberState state) noexcept;

} // namespace bt6::ui::community
