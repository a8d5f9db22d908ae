#pragma once

#include "ui/synthed/SynthEditDeps.h"
#include "ui/synthed/SynthEditing.h"
#include "ui/synthed/overlay/MorphBrowser.h"
#include "ui/synthed/overlay/MorphButtons.h"
#include "ui/synthed/overlay/MorphPad.h"

#include <memory>

namespace bt6::ui::synthed {

class SynthCard;

/// The MORPH card's contents: its switch, the bank chooser and its browser, the pad and the variations. It shows the
/// lane's bank from the hooks and edits the morph fields of the editor's record. Message thread.
class MorphCard {
public:
    static constexpr double padFrameMs = 150.0;
    static constexpr int padFrameCount = 61;

    /// `shown` is false where the editor has no morph card; the browser then never opens.
    MorphCard(SynthEditing&, const SynthEditDeps&, bool shown);

    /// Fills the card and adds the browser to the editor, which owns both.
    void attach(SynthCard& card, juce::Component& editor);
    /// Places the browser over the card's bounds, in the editor's coordinates.
    void layOut(juce::Rectangle<int> cardBounds);
    /// Moves the pad's picture on.
    void tick(double clockSeconds);
    /// A press anywhere in the editor outside the browser and its button closes the browser. True if it did.
    bool closeBrowserOnPress(const juce::Component* pressed);
    /// The switch shows the record.
    void syncSwitch();

    void setMorphAmount(double fraction);
    void toggleBrowser(bool show);
    void chooseFile(const std::string& path);
    void rememberFolder(const juce::File& folder);
    juce::String cardName() const;
    /// The "synth.morph" value, 0..100; 0 without the parameter.
    double morphAmountPct() const;
    /// A variation was chosen: everything that shows it.
    void variationChosen();
    void repaintPad() { pad.repaint(); }

    int padFrame() const noexcept { return frame; }
    SynthEditing& editing() noexcept { return edits; }
    const SynthEditDeps& hooks() const noexcept { return deps; }
    MorphBrowser& browser() noexcept { return list; }

private:
    void paintCard(juce::Graphics&);
    void paintCardOver(juce::Graphics&);
    void repaintCard();

    SynthEditing& edits;
    const SynthEditDeps& deps;
    const bool shown;
    SynthCard* card = nullptr;
    juce::Component* editor = nullptr;
    double clockStart = -1.0;
    int frame = 0;

    SkinToggle morphSwitch;
    SelectButton selectButton;
    Pad pad{*this};
    Variations variations{*this};
    MorphBrowser list{this};
};

} // namespace bt6::ui::synthed
