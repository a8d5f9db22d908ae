/*
 * Lists the instruments that a scan client knows, followed by the bundles that failed, and lets
 * the user scan or choose. The client's onChange leads to refresh(), which rebuilds `shown`; list
 * rows are indices into it, and a row without an `instrument` is a failure that can be read but
 * not chosen. Choosing, removing and closing are passed on through callbacks, so this component
 * does not close itself. The client is held by reference and has to outlive it.
 */
#include "ui/mix/hosted/PluginPickerModal.h"

#include "core/Utf8.h"

namespace bt6::ui::mix {
namespace {

constexpr int margin = 22, titleHeight = 56, buttonHeight = 32, buttonGap = 10, rowHeight = 30;

} // namespace

juce::String pickerRowText(const juce::PluginDescription& description)
{
    return description.manufacturerName.isEmpty() ? description.name
                                                  : description.name + core::utf8(" \u00b7 ") + description.manufacturerName;
}

// The path is read as UTF-8, and its folder and extension are dropped: /a/Synth.vst3 is shown as
// Synth, a dash and the reason.
juce::String pickerFailureText(const PluginScanClient::FailedBundle& bundle, int timeoutMs)
{
    return juce::File(juce::CharPointer_UTF8(bundle.file.c_str())).getFileNameWithoutExtension() + core::utf8(" \u2014 ")
         + PluginScanClient::describe(bundle.reason, timeoutMs);
}

PluginPickerModal::PluginPickerModal(PluginScanClient& scanClient, bool canRemove) : client(scanClient)
{
    setName("Plugin picker");
    setTitle("Plugin picker");
    list.setRowHeight(rowHeight);
    list.setColour(juce::ListBox::backgroundColourId, themeColour(ThemeColour::well));
    list.setColour(juce::ListBox::outlineColourId, themeColour(ThemeColour::outline));
    list.setOutlineThickness(1);
    list.setTitle("Instrument plug-ins");
    scanButton.onClick = [this] {
        client.startScan();
        // Brings the button and the status text up to date right after the start, without relying
        // on onChange.
        updateButtons();
        repaint();
    };
    chooseButton.onClick = [this] { chooseRow(list.getSelectedRow()); };
    removeButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onClear); };
    closeButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onClose); };
    for (auto* child : std::initializer_list<juce::Component*>{&list, &scanButton, &chooseButton, &closeButton})
        addAndMakeVisible(child);
    addChildComponent(removeButton);
    // Comes before setSize(), whose call of resized() leaves no room for a hidden button.
    removeButton.setVisible(canRemove);
    client.onChange = [this] { refresh(); };
    setSize(width, height);
    refresh();
}

PluginPickerModal::~PluginPickerModal()
{
    // The callback captures this modal, so the client must not keep it.
    client.onChange = nullptr;
}

void PluginPickerModal::refresh()
{
    shown.clear();
    for (const auto& description : client.instruments())
        shown.push_back({pickerRowText(description), description});
    for (const auto& bundle : client.failedBundles())
        shown.push_back({pickerFailureText(bundle, client.bundleTimeoutMsInUse()), std::nullopt});
    // Comes before updateButtons(), as it drops a selection beyond the end of a shortened list.
    list.updateContent();
    updateButtons();
    repaint();
}

void PluginPickerModal::updateButtons()
{
    const int row = list.getSelectedRow();
    // With nothing selected the row is -1. A failed bundle's row can be selected, but has no
    // instrument to choose.
    chooseButton.setEnabled(row >= 0 && row < static_cast<int>(shown.size()) && shown[static_cast<std::size_t>(row)].instrument);
    scanButton.setEnabled(!client.isScanning());
}

juce::String PluginPickerModal::emptyText() const
{
    // Rows of failed bundles count as content too, so the hints are held back while one is shown.
    if (!shown.empty() || client.isScanning())
        return {};
    if (client.hasScanned())
        return "The scan found no VST3 instruments. Install one, then press SCAN again.";
    return "No instrument plug-ins are known yet. Press SCAN to look for them.";
}

juce::String PluginPickerModal::statusText() const
{
    if (!client.isScanning())
        return {};
    // A bundle that hangs holds the scan for the whole time-out, so the text names it rather than a stuck figure.
    const auto at = client.position();
    // With a count of 0 there are no figures to show; otherwise the text ends in, say, (3 of 12).
    if (at.count == 0)
        return "Scanning";
    return "Scanning " + juce::String::fromUTF8(at.bundle.c_str()) + " (" + juce::String(at.number) + " of " +
           juce::String(at.count) + ")";
}

void PluginPickerModal::chooseRow(int row)
{
    // Checked here as well as in the button's state, so a failed row or a stale index does
    // nothing.
    if (row < 0 || row >= static_cast<int>(shown.size()) || !shown[static_cast<std::size_t>(row)].instrument)
        return;
    if (onChoose)
        onChoose(*shown[static_cast<std::size_t>(row)].instrument);
}

void PluginPickerModal::paintListBoxItem(int row, juce::Graphics& g, int rowWidth, int rowHeightNow, bool selected)
{
    if (row < 0 || row >= static_cast<int>(shown.size()))
        return;
    const auto& shownRow = shown[static_cast<std::size_t>(row)];
    if (selected && shownRow.instrument)
        g.fillAll(themeColour(ThemeColour::accentWash));
    paintText(g, shownRow.text, type::body, shownRow.instrument ? ThemeColour::text : ThemeColour::textMuted,
              {10, 0, rowWidth - 20, rowHeightNow}, juce::Justification::centredLeft, Overflow::Ellipsis);
}

void PluginPickerModal::resized()
{
    auto area = getLocalBounds().reduced(margin);
    // The margin has already taken 22 of the title's 56 pixels, so 34 more put the list's top at
    // 56.
    area.removeFromTop(titleHeight - margin);
    auto buttons = area.removeFromBottom(buttonHeight);
    area.removeFromBottom(buttonGap);
    list.setBounds(area);

    // Takes a button's width and a gap from one end of what is left of the row. The calls below
    // thus set the order: Close ends up rightmost, with Choose beside it.
    const auto place = [&](widgets::B6Button& button, bool fromRight) {
        const int w = button.bestWidth();
        button.setBounds(fromRight ? buttons.removeFromRight(w) : buttons.removeFromLeft(w));
        fromRight ? buttons.removeFromRight(buttonGap) : buttons.removeFromLeft(buttonGap);
    };
    place(scanButton, false);
    if (removeButton.isVisible())
        place(removeButton, false);
    place(closeButton, true);
    place(chooseButton, true);
}

void PluginPickerModal::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    paintText(g, "INSTRUMENT PLUG-INS", type::title, ThemeColour::textStrong, {margin, 0, getWidth() - 2 * margin, titleHeight});
    paintText(g, statusText(), type::note, ThemeColour::textMuted, {margin, 0, getWidth() - 2 * margin, titleHeight},
              juce::Justification::centredRight);
}

// Painted after the children, because the list's own background would hide text drawn in paint().
void PluginPickerModal::paintOverChildren(juce::Graphics& g)
{
    if (const auto text = emptyText(); text.isNotEmpty()) {
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(type::body));
        g.drawFittedText(text, list.getBounds().reduced(12), juce::Justification::centred, 2);
    }
}

} // namespace bt6::ui::mix
