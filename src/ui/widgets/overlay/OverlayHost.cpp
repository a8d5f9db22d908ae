/*
 * Owns and stacks what lies over the editor: a card or a panel, and independently a progress box.
 * Showing a card or panel first closes the current one, then stores the new one and presents it.
 * Closing a panel also detaches its undo history from the shared UndoHost. Presses outside the
 * shown component may close it and be passed on to the control beneath.
 */
#include "ui/widgets/overlay/OverlayHost.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::shell {

OverlayHost::OverlayHost(UndoHost& history) : TitledComponent("Overlays"), undoHost(history)
{
    syncVisibility();
}

OverlayHost::~OverlayHost()
{
    lifetime.end();
    // The owner must not be called back while the host is being destroyed.
    overlayChanged = nullptr;
    closeOverlay();
    shownProgress.reset();
}

void OverlayHost::showCard(std::unique_ptr<juce::Component> component, OverlayKind cardKind)
{
    closeOverlay();
    // Counts even when the component is null, so any earlier delayed close becomes stale.
    ++showCount;
    if (component == nullptr)
        return;

    shownCard = std::move(component);
    kind = cardKind;
    present(*shownCard);
}

void OverlayHost::showPanel(std::unique_ptr<juce::Component> component, juce::UndoManager* ownHistory,
                            OverlayKind panelKind)
{
    closeOverlay();
    ++showCount;
    if (component == nullptr)
        return;

    shownPanel = std::move(component);
    kind = panelKind;
    present(*shownPanel);
    // This must follow closeOverlay, which clears the history when it closes an earlier panel.
    undoHost.setOverlayManager(ownHistory);
    if (overlayChanged)
        overlayChanged();
}

void OverlayHost::setProgressBox(std::unique_ptr<juce::Component> box)
{
    shownProgress = std::move(box);
    if (shownProgress != nullptr)
        present(*shownProgress);
    else
        syncVisibility();
}

void OverlayHost::present(juce::Component& component)
{
    // The caller has to store the component first, because visibility is derived from the members.
    syncVisibility();
    toFront(false);
    addAndMakeVisible(component);
    // A progress box stays above a card or panel that opens later.
    if (shownProgress != nullptr)
        shownProgress->toFront(false);
    resized();
}

void OverlayHost::closeOverlay()
{
    if (shownPanel != nullptr)
        closePanel();
    shownCard.reset();
    kind = OverlayKind::None;
    syncVisibility();
    if (overlayChanged)
        overlayChanged();
}

void OverlayHost::closePanel()
{
    // The history is detached before the panel goes, so the undo host does not keep pointing at
    // it.
    undoHost.setOverlayManager(nullptr);
    {
        // The panel may register its history once more as it goes; nobody must start listening to it then.
        const juce::ScopedValueSetter<std::function<void()>> silenced(undoHost.onChanged, nullptr);
        shownPanel.reset();
    }
    // Drops whatever the panel registered during its destruction.
    undoHost.setOverlayManager(nullptr);
}

void OverlayHost::syncVisibility()
{
    setVisible(isOpen() || shownProgress != nullptr);
    // With just a progress box up, clicks beside it pass through to the editor, while the box
    // itself still receives its own.
    setInterceptsMouseClicks(isOpen(), true);
    repaint();
}

void OverlayHost::closeLater()
{
    // The count ties the request to the overlay open now: if it was 3 and another overlay has made
    // it 4, the request does nothing.
    lifetime.post([this, asked = showCount] {
        if (showCount == asked)
            closeOverlay();
    });
}

std::function<void()> OverlayHost::deferredClose()
{
    // The count is taken when the callback runs, not when it is handed out.
    return lifetime.guard([this] { closeLater(); });
}

void OverlayHost::setTopInset(int inset)
{
    if (std::exchange(topInset, inset) != inset) {
        resized();
        repaint();
    }
}

void OverlayHost::resized()
{
    constexpr int highestProgressTop = 88;
    const auto area = getLocalBounds();
    if (shownCard != nullptr)
        shownCard->setCentrePosition(area.getCentre());
    if (shownPanel != nullptr)
        shownPanel->setBounds(area.withTrimmedTop(topInset));
    if (shownProgress != nullptr) {
        const auto centred = area.withSizeKeepingCentre(shownProgress->getWidth(), shownProgress->getHeight());
        // The box is centred but starts no higher than 88: one 100 high sits at 100 in a host of
        // 300, and at 88 in a host of 200.
        shownProgress->setBounds(centred.withY(std::max(centred.getY(), highestProgressTop)));
    }
}

void OverlayHost::childBoundsChanged(juce::Component*)
{
    // A card that changes its own size is centred again. Setting unchanged bounds sends no notice,
    // so this settles.
    resized();
    repaint();
}

void OverlayHost::paint(juce::Graphics& g)
{
    if (shownCard != nullptr) {
        g.fillAll(themeColour(ThemeColour::scrim));
        paintSoftShadow(g, shownCard->getBounds().toFloat(), Theme::cardRadius);
    } else if (shownPanel != nullptr) {
        juce::Path sheet;
        sheet.addRectangle(getLocalBounds().withTrimmedTop(topInset));
        fillSheet(g, sheet);
    }
    if (shownProgress != nullptr)
        paintSoftShadow(g, shownProgress->getBounds().toFloat(), Theme::cardRadius);
}

void OverlayHost::paintOverChildren(juce::Graphics& g)
{
    constexpr int shadowHeight = 6;
    const juce::Graphics::ScopedSaveState saved(g);
    // The shadow of the strip above falls on the panel's top 6 pixels, so it has to be drawn after
    // the children.
    if (shownPanel != nullptr && g.reduceClipRegion(0, topInset, getWidth(), shadowHeight))
        paintSoftShadow(g, getLocalBounds().withHeight(topInset).toFloat(), 0.0f);
}

void OverlayHost::mouseDown(const juce::MouseEvent& event)
{
    const auto* shown = shownCard != nullptr ? card() : panel();
    if (shown == nullptr || shown->getBounds().contains(event.getPosition()))
        return;

    const auto hit = chromeHit && event.mods.isLeftButtonDown() ? chromeHit(event.getPosition()) : ChromeHit();
    const bool onControl = hit.target != nullptr && hit.kind >= ChromeHit::Kind::Control;
    if (!onControl) {
        // A press on no control dismisses a card but leaves a panel open.
        if (shownCard != nullptr)
            closeOverlay();
        return;
    }

    const SafePointer<juce::Component> control(hit.target);
    // Worked out before closing, which resets the kind. Pressing the control that opened this
    // overlay just closes it; forwarding the press would open it again.
    const bool openedTheOverlay = kind != OverlayKind::None && kind == hit.overlayKind;
    // A history control works on the open panel's own history, so the panel stays.
    const bool actsOnThePanel = hit.kind == ChromeHit::Kind::HistoryControl && undoHost.overlayManager() != nullptr;
    if (!actsOnThePanel)
        closeOverlay();
    // Closing runs callbacks that may delete the control.
    if (control != nullptr && !openedTheOverlay)
        forwardClick(*control, event.position);
}

void OverlayHost::forwardClick(juce::Component& control, juce::Point<float> position)
{
    const auto point = control.getLocalPoint(this, position);
    const auto now = juce::Time::getCurrentTime();
    const juce::MouseEvent click(juce::Desktop::getInstance().getMainMouseSource(), point,
                                 juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &control, &control,
                                 now, point, now, 1, false);

    // The control may delete itself in its own mouseDown.
    const SafePointer<juce::Component> stillThere(&control);
    control.mouseDown(click);
    if (stillThere != nullptr)
        control.mouseUp(click);
}

} // namespace bt6::ui::shell
