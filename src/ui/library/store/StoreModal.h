#pragma once

#include "ui/library/model/LibraryViewModel.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/displays/B6StatePill.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/sliders/B6HSlider.h"

#include <functional>
#include <memory>

namespace bt6::ui::library {

/// Where the store modal's parts go in a modal of the given size; `storeText` is the store button's text now.
struct StoreModalLayout {
    juce::Rectangle<int> art, qubLabel, subtitle, name, publisher, strip, separator, terms, pill, store, load, audition,
        level, favourite, close;
};
StoreModalLayout layOutStoreModal(int width, int height, const juce::String& storeText);

/// The card of one store offer of the library: generated cover art, name, subtitle and publisher, an audition strip
/// with its own preview level, and AUDITION, LOAD QUB and the store button (buy, progress, installed). All its
/// state is the model's store detail; it changes it only through the buy and close actions. Message thread.
class StoreModal final : public juce::Component, private viz::B6VizService::Client {
public:
    static constexpr int width = 816, height = 560, shortHeight = 400, shortParentBelow = 640;
    static constexpr int auditionSteps = 42;

    StoreModal(LibraryViewModel& model, viz::B6VizService* ticker);
    ~StoreModal() override;

    std::function<void()> onClosed;
    std::function<void(float level)> onPreviewLevel;

    void parentHierarchyChanged() override;
    void resized() override;
    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    void mouseDown(const juce::MouseEvent&) override;

    /// The audition strip's step, -1 while no audition runs. Tests read it; nothing in the product needs it.
    int auditionPosition() const noexcept { return auditionStep; }

    widgets::B6HSlider previewLevel{"Preview level", widgets::B6HSlider::FillStyle::plain};
    widgets::B6StatePill offlinePill{"OFFLINE", "OFFLINE"};
    widgets::B6IconButton favouriteButton{widgets::Icon::Heart, "Favorite"};
    widgets::B6IconButton closeButton{widgets::Icon::Close, "Close store detail"};

private:
    void vizTick(double clockSeconds) override;
    bool vizActive() const override { return isShowing(); }

    const QubEntry* shownEntry() const;
    void audition();
    void loadShownEntry();
    void buy();
    void close();
    void paintArt(juce::Graphics&, juce::Rectangle<float> tile, const QubEntry&) const;
    void paintButtons(juce::Graphics&, const StoreModalLayout&, const QubEntry&) const;

    LibraryViewModel& model;
    viz::B6VizService* ticker;
    int auditionStep = -1;
    bool artHovered = false;
};

/// The store modal over the page's model, as the library page's `makeStoreModal` hook wants it.
std::unique_ptr<juce::Component> makeStoreModal(LibraryViewModel& model, viz::B6VizService& ticker,
                                                std::function<void()> closed, std::function<void(float)> previewLevel);

} // namespace bt6::ui::library
