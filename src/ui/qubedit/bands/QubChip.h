#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdint>
#include <functional>

namespace bt6::ui::qubedit::logic {
struct Sample;
}

namespace bt6::ui::qubedit {

/// One sample of a band column: its name and state, with a play cell and a mute cell at its right. It edits
/// nothing; every gesture goes to a callback, and a gesture whose callback is empty does nothing. Message thread.
class QubChip : public juce::Component, public juce::SettableTooltipClient {
public:
    QubChip();
    ~QubChip() override;

    void mouseDown(const juce::MouseEvent&) override;
    void mouseDrag(const juce::MouseEvent&) override;
    void mouseUp(const juce::MouseEvent&) override;
    void mouseDoubleClick(const juce::MouseEvent&) override;
    void paint(juce::Graphics&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    /// Shows `sample` under `name`; the flash starts again at rest.
    void setSample(const logic::Sample& sample, const std::string& name, bool isSelected, bool isSuggested,
                   int bandIndex, bool anySolo);

    /// Outlines the chip, dashed, as the partner of a selected room or direct sample; repaints on a change.
    void setPartnerOfSelection(bool partner);

    /// True when the level changed; the caller repaints.
    bool setFlashAmount(float amount) noexcept;

    std::uint64_t sampleUid() const noexcept { return uid; }
    std::int32_t sampleSourceIndex() const noexcept { return sourceIndex; }
    float flashAmount() const noexcept { return flash; }
    bool isMuted() const noexcept { return muted; }
    bool isSelected() const noexcept { return selected; }
    bool isSuggested() const noexcept { return suggested; }
    bool isPartnerOfSelection() const noexcept { return partnerOfSelection; }
    bool isSilenced() const noexcept { return silenced; }

    std::function<void(std::uint64_t uid, juce::ModifierKeys)> onClick;
    std::function<void(std::uint64_t uid)> onPreview;
    std::function<void(std::uint64_t uid, bool muted)> onMuteToggled;
    std::function<void(std::uint64_t uid, juce::Point<int> screen)> onDragMove;
    std::function<void(std::uint64_t uid, juce::Point<int> screen)> onMenu;
    std::function<void(std::uint64_t uid, bool committed)> onDragEnd;
    std::function<void(std::uint64_t uid)> onDoubleClick;

private:
    void paintFace(juce::Graphics&, float width, float height, float radius, juce::Colour textColour) const;
    void paintMarks(juce::Graphics&, float width, float height, float radius) const;

    std::uint64_t uid = 0;
    std::int32_t sourceIndex = 0;
    std::string name;
    bool muted = false;
    bool selected = false;
    bool suggested = false;
    bool partnerOfSelection = false;
    bool soloed = false;
    bool silenced = false;
    float flash = 0.0f;
    int band = 0;
    float pressX = 0.0f;
    bool dragging = false;
};

} // namespace bt6::ui::qubedit
