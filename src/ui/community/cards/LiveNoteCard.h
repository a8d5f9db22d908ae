#pragma once

#include "ui/community/cards/LiveNote.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

namespace bt6::ui::community {

/// The note at the top of the library page that tells of a finished share: a preview tile, the note's two lines, a
/// VIEW hint and a close cross. The whole card opens the note; the cross dismisses it. It never drops its note
/// itself: the editor's list of notes decides what it shows. Message thread.
class LiveNoteCard : public juce::Component {
public:
    LiveNoteCard();
    ~LiveNoteCard() override;

    std::function<void()> onView;
    std::function<void()> onDismiss;

    /// True when the note shown changed; its owner then lays its page out again.
    bool setNote(std::optional<LiveNote>);
    bool hasNote() const noexcept { return note.has_value(); }
    const std::optional<LiveNote>& currentNote() const noexcept { return note; }

    /// The VIEW hint's box.
    juce::Rectangle<int> viewArea() const;
    juce::Rectangle<int> closeBox() const;

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    std::optional<LiveNote> note;
    bool closeHover = false;
};

} // namespace bt6::ui::community
