#pragma once

#include "core/threads/Lifetime.h"
#include "ui/shell/settings/SettingsRowView.h"
#include "ui/widgets/buttons/B6Button.h"

namespace bt6::ui::shell {

/// The settings row that lists the sample library's folders, and adds, removes and relinks them through the hooks.
class LibraryLocationsList final : public SettingsRowView {
public:
    /// `onEdited` runs after every click, once the click is over, and must refresh this row.
    LibraryLocationsList(const SettingsRow&, SettingsModel&, std::function<void()> onEdited);
    ~LibraryLocationsList() override;

    /// Shortened in the middle, so that both ends stay readable.
    static juce::String fittedPath(const juce::String& path, int width);

    void refresh() override;
    int wantedHeight() const override;
    void paint(juce::Graphics&) override;
    void resized() override;

private:
    using View = SettingsServices::LibraryLocationsView;
    class FolderLine;

    void rebuildLines();
    void addButtons(FolderLine&, const View::Row&);
    void addButton(FolderLine&, const juce::String& text, const juce::String& title, bool enabled,
                   std::function<void()> action);
    juce::Rectangle<int> listBounds() const;

    const std::function<void()> edited;
    View locations;
    juce::String pendingRemoval; ///< The folder whose removal awaits confirmation.
    juce::String shownRemoval;
    widgets::B6Button addLocationButton;
    juce::OwnedArray<FolderLine> lines;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::shell
