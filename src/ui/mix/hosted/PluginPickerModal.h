#pragma once

#include "hosting/PluginScanClient.h"
#include "ui/widgets/buttons/B6Button.h"

namespace bt6::ui::mix {

/// The card that picks the instrument plug-in to host, among those that the last scan found. It scans on request,
/// shows the bundles that failed with the reason, and removes the hosted plug-in. It only reports; the editor loads,
/// removes and closes. Message thread.
class PluginPickerModal final : public juce::Component, private juce::ListBoxModel {
public:
    /// One line of the list: an instrument, or a bundle that could not be scanned.
    struct Row {
        juce::String text;
        std::optional<juce::PluginDescription> instrument; ///< none for a failed bundle
    };

    static constexpr int width = 560, height = 460;

    /// `canRemove` offers REMOVE PLUG-IN, for while one is hosted.
    explicit PluginPickerModal(PluginScanClient&, bool canRemove = false);
    ~PluginPickerModal() override;

    /// Reads the client's lists again.
    void refresh();
    /// The text in place of the list, empty while it has rows.
    juce::String emptyText() const;
    const std::vector<Row>& rows() const noexcept { return shown; }
    /// While a scan runs: the bundle it looks at and how far it is; else empty.
    juce::String statusText() const;
    /// Chooses the row, as a double-click does; nothing for a failed bundle.
    void chooseRow(int row);

    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onClose;
    std::function<void(const juce::PluginDescription&)> onChoose;
    std::function<void()> onClear;

    widgets::B6Button scanButton{"SCAN"}, chooseButton{"CHOOSE", widgets::B6Button::Variant::Primary};
    widgets::B6Button removeButton{"REMOVE PLUG-IN"}, closeButton{"CLOSE"};
    juce::ListBox list{"Instrument plug-ins", this};

private:
    int getNumRows() override { return static_cast<int>(shown.size()); }
    void paintListBoxItem(int row, juce::Graphics&, int width, int height, bool selected) override;
    void listBoxItemDoubleClicked(int row, const juce::MouseEvent&) override { chooseRow(row); }
    void selectedRowsChanged(int) override { updateButtons(); }
    void updateButtons();

    PluginScanClient& client;
    std::vector<Row> shown;
};

/// A row's text: "name · maker", or the bundle's file name and why it failed.
juce::String pickerRowText(const juce::PluginDescription&);
juce::String pickerFailureText(const PluginScanClient::FailedBundle&, int timeoutMs);

} // namespace bt6::ui::mix
