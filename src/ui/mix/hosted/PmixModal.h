#pragma once

#include "hosting/PmixColumns.h"
#include "ui/mix/model/MixBackend.h"
#include "ui/widgets/buttons/B6IconButton.h"
#include "ui/widgets/displays/B6Meter.h"
#include "ui/widgets/services/B6VizService.h"
#include "ui/widgets/sliders/B6Fader.h"
#include "ui/widgets/undo/UndoHost.h"

namespace bt6::ui::mix {
namespace logic {

/// Where a column of the output mix stands.
struct PmixColumnSlot {
    std::int32_t row = 0;
    std::int32_t x = 0;
    std::int32_t width = 0;

    bool operator==(const PmixColumnSlot&) const = default;
};

/// The columns' places, row by row, and the widest row.
struct PmixLayout {
    std::vector<PmixColumnSlot> slots;
    int rowCount = 1;
    int maxRowWidth = 0;
};

inline constexpr int pmixRowWidth = 696, pmixRowHeight = 186, pmixColumnGap = 24;

PmixLayout layoutPmixColumns(const std::vector<host::PmixColumn>&);

/// Fader position 0..100 of a gain in dB, and back: 64 is 0 dB, each step 1/8 dB.
float pmixPosition(float gainDb);
float pmixGainDb(float position);

/// The fader's text: "−8.0 dB".
juce::String pmixValueText(float position);

/// Splits a name at the space that leaves the narrower wider half, when it does not fit `width` whole.
std::pair<juce::String, juce::String> splitTwoLines(const juce::String& text, float width, const TypeSpec&);

} // namespace logic

/// The card that sets the output levels of the hosted plug-in: a fader for each output or stereo pair, with a meter
/// for each channel. A finished drag is one undo step "Plugin output level". Message thread.
class PmixModal final : public juce::Component, private viz::B6VizService::Client {
public:
    /// One fader and its meters.
    struct Column {
        host::PmixColumn column;
        logic::PmixColumnSlot slot;
        float value = 64.0f; ///< fader position 0..100
        bool dragging = false;
        std::vector<float> startGains;
        juce::String label;
        std::unique_ptr<widgets::B6Fader> fader;
        std::vector<std::unique_ptr<widgets::B6Meter>> meters;
    };

    /// Without a backend the faders write nothing; without an undo host drags are not recorded.
    PmixModal(MixBackend*, const juce::String& pluginName, viz::B6VizService&, shell::UndoHost*);
    ~PmixModal() override;

    void paint(juce::Graphics&) override;
    void resized() override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    const std::vector<std::unique_ptr<Column>>& columnList() const noexcept { return columns; }
    int rows() const noexcept { return rowCount; }

    /// Called by the Close button.
    std::function<void()> onClose;

private:
    void addColumn(const host::PmixColumn&, const logic::PmixColumnSlot&, float position);
    void finishConstruction();
    void vizTick(double) override;
    bool vizActive() const override { return isShowing(); }
    std::vector<float> currentGains(const Column&) const;
    void endDrag(Column&);

    std::vector<std::unique_ptr<Column>> columns;
    int rowCount = 1;
    int maxRowWidth = 0;
    widgets::B6IconButton closeButton{widgets::Icon::Close, "Close"};
    juce::String title;
    MixBackend* backend;
    viz::B6VizService& viz;
    shell::UndoHost* undoHost;
};

} // namespace bt6::ui::mix
