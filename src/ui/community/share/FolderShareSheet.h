#pragma once

#include "ui/community/logic/FolderShareModel.h"
#include "ui/community/share/FolderRows.h"
#include "ui/community/share/FolderShareHooks.h"
#include "ui/community/share/HandleBox.h"
#include "ui/community/share/TagEditor.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6Chip.h"
#include "ui/widgets/buttons/B6IconButton.h"

#include <memory>
#include <string>
#include <vector>

namespace bt6::ui::community {

/// The run page's footer note: all sent only once every member is live or sent; none once a run has ended
/// with members failed or stopped.
const char* folderRunNote(const logic::FolderShareModel& model);

/// "a › b › c": the last three parts of a path.
std::string breadcrumbOf(const std::string& path);

/// The modal sheet through which the user shares every audio file of a folder as its own set in one new
/// collection, and then follows the run. Before the share starts it shows the collection's form and the folder's
/// files; afterwards the overall progress and the members. It edits the folder share's model, which outlives it,
/// and calls out only through its hooks. The share layer owns it. Message thread.
class FolderShareSheet final : public juce::Component {
public:
    FolderShareSheet(logic::FolderShareModel& model, FolderShareHooks hooks);
    ~FolderShareSheet() override;

    /// Mirrors the model into the children, lays out and repaints.
    void refresh();
    juce::Rectangle<int> cardBounds() const;

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    bool keyPressed(const juce::KeyPress&) override;
    void resized() override;

    /// What the sheet shows, and its parts as last laid out, for the tests that drive and check them.
    const logic::FolderShareModel& shownModel() const noexcept { return model; }
    juce::TextEditor& nameEditor() noexcept { return nameField; }
    juce::TextEditor& handleEditor() noexcept { return handleField; }
    widgets::B6Button& saveButton() noexcept { return save; }
    juce::TextEditor& tagEditor() noexcept { return tagField; }
    widgets::B6Button& shareAllButton() noexcept { return shareAll; }
    widgets::B6Button& stopButton() noexcept { return stop; }
    FolderRowsView& filesView() noexcept { return rowsView; }
    juce::Rectangle<int> rightsRow() const noexcept { return rights; }
    juce::Rectangle<int> subfoldersRow() const noexcept { return subfolders; }

private:
    bool inSetup() const noexcept { return model.stage == logic::FolderStage::setup; }
    void commitTags();
    void saveHandle();
    void layoutForm(juce::Rectangle<int> column);
    void paintSetup(juce::Graphics&, juce::Rectangle<int> card);
    void paintRun(juce::Graphics&, juce::Rectangle<int> card);
    void paintFooterNote(juce::Graphics&, juce::Rectangle<int> card, const juce::String& text, ThemeColour colour,
                         int rightEdge);

    logic::FolderShareModel& model;
    FolderShareHooks hooks;
    bool formFilled = false;
    widgets::B6IconButton closeButton{widgets::Icon::Close, "B6IconButton", widgets::B6IconButton::Variant::Framed};
    juce::TextEditor nameField, tagField, descriptionField, handleField;
    std::vector<std::unique_ptr<widgets::B6Chip>> drumChips;
    widgets::B6Button save{"SAVE"};
    widgets::B6Button cancel{"CANCEL"};
    widgets::B6Button shareAll{"SHARE ALL", widgets::B6Button::Variant::Primary};
    widgets::B6Button stop{"STOP AFTER THESE"};
    widgets::B6Button close{"CLOSE"};
    FolderRowsView rowsView;
    FolderProgressView progressView;
    juce::Viewport rowsViewport, progressViewport;

    juce::Rectangle<int> collectionLabel, nameLabel, tagsLabel, descriptionLabel, drumLabelRow, tagErrorRow, subfolders,
        divider, rights;
    TagBoxLayout tagLayout;
    HandleBoxLayout handleLayout;
};

} // namespace bt6::ui::community
