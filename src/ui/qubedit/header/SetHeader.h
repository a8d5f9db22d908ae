#pragma once

#include "ui/qubedit/logic/QubEditModel.h"
#include "ui/widgets/buttons/B6Button.h"
#include "ui/widgets/buttons/B6IconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::qubedit {

/// The set editor's header: the set's name and counts, "Add a dynamic", AUTO-SORT, NEW, RESET, ADD FROM AUDIO,
/// SHARE, SAVE and the close button. Message thread.
class SetHeader {
public:
    /// What the header's buttons do to the editor.
    class Owner {
    public:
        virtual void newPressed() = 0;
        virtual void resetPressed() = 0;
        virtual void savePressed() = 0;
        virtual void sharePressed() = 0;
        /// `button` is where the menu opens.
        virtual void addFromAudioPressed(juce::Component& button) = 0;
        virtual void autoSortPressed() = 0;
        virtual void addDynamicPressed() = 0;
        virtual void closePressed() = 0;

    protected:
        ~Owner() = default;
    };

    explicit SetHeader(Owner&);

    /// Adds the header's controls to the editor; SHARE shows only where the set can be shared.
    void addTo(juce::Component& editor, bool shareable);
    void layOut(juce::Rectangle<int> header);
    /// The name and the counts show the model.
    void showTexts(const logic::QubEditModel&);

private:
    Owner& owner;
    widgets::B6Button newButton{"NEW"}, resetButton{"RESET"}, saveButton{"SAVE"}, shareButton{"SHARE"},
        addAudioButton{"ADD FROM AUDIO"}, autoSortButton{"AUTO-SORT"};
    juce::Label title, summary;
    widgets::B6IconButton addDynamic{widgets::Icon::Plus, "B6IconButton"};
    widgets::B6IconButton close{widgets::Icon::Close, "B6IconButton"};
};

} // namespace bt6::ui::qubedit
