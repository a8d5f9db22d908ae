#pragma once

#include "core/threads/Lifetime.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/undo/UndoHost.h"

namespace bt6::ui::shell {

/// What the overlay host is showing.
enum class OverlayKind {
    None = 0,
    Settings = 1,
    OutputMix = 3,
    Library = 4, ///< The store page, and the cards of the library page.
    QubEditor = 5,
    SynthEditor = 6,
    Panel = 7, ///< A panel that a view handed over.
    Quantize = 8,
    PluginPicker = 9,
    UnsavedLoad = 10,
    RowChooser = 11,
    Redetect = 12,
};

/// The layer that shows everything modal: one centred card or one panel below the title bar, and apart from those the
/// progress box. The frame stays usable: a click on one of its controls closes the overlay and then reaches it.
///
/// Nothing that is shown may close itself directly, as that would delete it inside its own handler. It goes through
/// `closeLater`, `deferredClose` or `deferredAnswer`, which spare whatever has been shown in the meantime.
class OverlayHost : public TitledComponent {
public:
    /// The frame control under a point.
    struct ChromeHit {
        enum class Kind { None = 0, Inert = 1, Control = 2, HistoryControl = 3 };

        juce::Component* target = nullptr;
        Kind kind = Kind::None;
        OverlayKind overlayKind = OverlayKind::None; ///< What this control opens; clicking it again only closes that.
    };

    explicit OverlayHost(UndoHost&);
    ~OverlayHost() override;

    /// Both close what is shown first. A card keeps its size, and a click outside it closes it.
    void showCard(std::unique_ptr<juce::Component>, OverlayKind);

    /// While a panel with a history of its own is shown, Undo and Redo act on that.
    void showPanel(std::unique_ptr<juce::Component>, juce::UndoManager* ownHistory, OverlayKind);

    void closeOverlay();

    /// Closes what is shown now on a later turn of the message loop.
    void closeLater();

    /// `closeLater` as a hook for a page. It may outlive the host.
    std::function<void()> deferredClose();

    /// A card's result hook: on a later turn closes the card and passes its arguments to `onAnswer`. An answer whose
    /// card has been closed or replaced by then is dropped.
    template <typename Callback>
    auto deferredAnswer(OverlayKind cardKind, Callback onAnswer)
    {
        return lifetime.guard([this, cardKind, onAnswer](auto... answer) {
            lifetime.post([=, this, asked = showCount] {
                if (showCount == asked && kind == cardKind) {
                    closeOverlay();
                    onAnswer(answer...);
                }
            });
        });
    }

    /// As `deferredAnswer`, for an answer that must not be lost, because a held-back action waits for it: once its card
    /// has been closed or replaced, only the closing is skipped.
    template <typename Callback>
    auto deferredFollowUp(Callback onAnswer)
    {
        return lifetime.guard([this, onAnswer](auto... answer) {
            lifetime.post([=, this, asked = showCount] {
                if (showCount == asked)
                    closeOverlay();
                onAnswer(answer...);
            });
        });
    }

    /// The box keeps its size. Null empties the slot.
    void setProgressBox(std::unique_ptr<juce::Component>);

    /// The height of the frame band that panels leave uncovered.
    void setTopInset(int);

    juce::Component* card() const noexcept { return shownCard.get(); }
    juce::Component* panel() const noexcept { return shownPanel.get(); }
    juce::Component* progressBox() const noexcept { return shownProgress.get(); }
    bool isOpen() const noexcept { return shownCard != nullptr || shownPanel != nullptr; }
    OverlayKind overlayKind() const noexcept { return kind; }

    /// Counts up with every show.
    int token() const noexcept { return showCount; }

    void mouseDown(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    void paintOverChildren(juce::Graphics&) override;
    void resized() override;
    void childBoundsChanged(juce::Component*) override;

    /// After a panel was shown, and after every close.
    std::function<void()> overlayChanged;
    std::function<ChromeHit(juce::Point<int>)> chromeHit;

private:
    void present(juce::Component&);
    void closePanel();
    void syncVisibility();
    void forwardClick(juce::Component& control, juce::Point<float> position);

    UndoHost& undoHost;
    std::unique_ptr<juce::Component> shownCard, shownPanel, shownProgress;
    OverlayKind kind = OverlayKind::None;
    int showCount = 0;
    int topInset = 76;
    core::Lifetime lifetime;
};

} // namespace bt6::ui::shell
