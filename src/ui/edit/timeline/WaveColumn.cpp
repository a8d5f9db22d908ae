/*
 * Lays out the waveform card and passes mouse wheel events on to the part they belong to. The
 * overview takes its share from the top, then the status band, and the lane gets the rest; the
 * threshold lines, legend and pills are placed over that. resized does all the placing, and
 * setArrangement calls it too. The steps after the lane's bounds read them, so the lane must be
 * placed first.
 */
#include "ui/edit/timeline/WaveColumn.h"

#include "ui/widgets/theme/Theme.h"

namespace bt6::ui::edit {
namespace {

constexpr double standardLaneWidth = 856.0;
constexpr int statusBandHeight = 42;
constexpr int pillMargin = 16, pillGap = 8;

juce::Rectangle<int> sizeOf(const widgets::B6StatePill& pill, int availableWidth)
{
    if (!pill.isVisible())
        return {};
    const int width = pill.usedWidth(availableWidth);
    const auto lineHeight = static_cast<int>(std::ceil(makeFont(*pill.typeSpec).getHeight()));
    // Two lines of 20 pixels give 2 * 20 + 16 = 56. A hidden pill has no size at all and takes no
    // room in the stack.
    return {width, lineHeight * std::max(1, pill.lineCount(width)) + 16};
}

} // namespace

WaveColumn::WaveColumn(const core::Clock& clock) : TitledComponent("Waveforms"), lane("DetailLane", clock)
{
    // Added hidden, as are the pills below; setArrangement and setMessages show them. Later
    // children lie above earlier ones, so this order also decides what covers what.
    addChildComponent(overview);
    for (auto* child : std::initializer_list<Component*>{&lane, &statusBand, &threshold, &legend})
        addAndMakeVisible(child);
    for (auto* pill : {&processingChip, &emptyDetailChip}) {
        pill->setLargeText();
        addChildComponent(pill);
    }

    threshold.setDisplayCurve(lane.waveform().curve);
    // The threshold overlay covers the whole column and so receives the wheel first. Its origin is
    // the column's, so event positions compare directly with the overview's bounds.
    threshold.onWheel = [this](const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) {
        const bool overOverview = overview.isVisible() && overview.getBounds().contains(event.getPosition());
        auto& target = overOverview ? static_cast<Component&>(overview) : lane;
        target.mouseWheelMove(event.getEventRelativeTo(&target), wheel);
    };
    overview.onWheel = std::bind_front(&DetailLane::wheelAt, &lane);
}

void WaveColumn::setArrangement(bool kit, bool compact)
{
    if (kit == overview.isVisible() && compact == compactRoom)
        return;
    compactRoom = compact;
    overview.setVisible(kit);
    overview.setFixedScale(compact);
    lane.setFixedMetrics(compact);
    // The component's own size has not changed, so no layout would follow by itself.
    resized();
}

void WaveColumn::setMessages(const juce::String& processing, const juce::String& whyEmpty)
{
    if (processing == processingChip.text && whyEmpty == emptyDetailChip.text)
        return;
    for (const auto& [pill, text] : {std::pair(&processingChip, processing), std::pair(&emptyDetailChip, whyEmpty)}) {
        pill->setText(text);
        pill->setVisible(text.isNotEmpty());
    }
    placeStatusPills();
}

void WaveColumn::refreshOverviewWindow()
{
    const auto& window = lane.window();
    // The overview's plot may begin at another x than the lane, so its first sample is the one the
    // lane shows at that x.
    overview.setWindow(std::llround(window.sampleAt(overview.plotArea().getStart())), std::llround(window.end()));
}

void WaveColumn::resized()
{
    constexpr int cardOutline = 1;
    const double overviewShare = !overview.isVisible() ? 0.0 : compactRoom ? 0.5 : 0.42;
    auto area = getLocalBounds();
    // The share is taken of the height with the card's outline: 418 pixels at 0.42 give 420 * 0.42
    // = 176.4, rounded to 176.
    overview.setBounds(area.removeFromTop(juce::roundToInt((getHeight() + 2 * cardOutline) * overviewShare)));
    // Leaves a pixel for the lane where it can: with 30 left the band gets 29. With none left the
    // clamp gives 0 and not -1.
    statusBand.setBounds(area.removeFromTop(std::clamp(area.getHeight() - 1, 0, statusBandHeight)));
    lane.setBounds(area);
    applyWidthScale();

    constexpr float radius = Theme::cardRadius - cardOutline;
    overview.setClipShape(getLocalBounds().toFloat(), radius);
    // The clip is the whole card's outline expressed in the lane's coordinates, so the lane is
    // rounded just where it meets the card's corners.
    lane.setRoundedClip((getLocalBounds() - lane.getPosition()).toFloat(), radius);
    placeThresholdLines(radius);

    const int legendWidth = WaveLegend::preferredWidth();
    legend.setBounds(getWidth() - legendWidth - 12, statusBand.getY() + 10, legendWidth, 24);
    placeStatusPills();
    refreshOverviewWindow();
}

void WaveColumn::applyWidthScale()
{
    // The span grows with the width, so that the time per pixel stays the same. From 856 to 1284
    // pixels the scale goes from 1 to 1.5 and a span of 384000 becomes 576000, which navigation
    // still stores as 8 s.
    const double oldScale = std::exchange(scale, compactRoom && lane.getWidth() > 0 ? lane.getWidth() / standardLaneWidth : 1.0);
    if (scale != oldScale && lane.window().hasChosenSpan())
        lane.setView(lane.window().span() * scale / oldScale, lane.window().start());
    // Called even when the scale is unchanged, because a new width changes the samples per pixel
    // all the same.
    juce::NullCheckedInvocation::invoke(onLaneResized);
}

void WaveColumn::placeThresholdLines(float cornerRadius)
{
    const StripView wave{.height = lane.getHeight(),
                         .referenceHeight = overview.isVisible() ? kitReferenceHeight : fullReferenceHeight};
    const auto bottom = static_cast<float>(lane.getBottom());
    threshold.setBounds(getLocalBounds());
    // The band rises from the lane's bottom by the wave's amplitude, which depends on the
    // reference height chosen for kit or single lane.
    threshold.setBand(bottom - wave.amplitude(), bottom);
    threshold.setPlotArea(getLocalBounds(), cornerRadius);
}

void WaveColumn::placeStatusPills()
{
    const int availableWidth = std::max(lane.getWidth() - 2 * pillMargin, 0);
    const auto upper = sizeOf(processingChip, availableWidth), lower = sizeOf(emptyDetailChip, availableWidth);
    const int gap = upper.isEmpty() || lower.isEmpty() ? 0 : pillGap;

    // Both pills are centred as one block. With one hidden, its height and the gap are 0 and the
    // other sits in the middle.
    auto stack = lane.getBounds().withSizeKeepingCentre(availableWidth, upper.getHeight() + gap + lower.getHeight());
    processingChip.setBounds(upper.withCentre(stack.removeFromTop(upper.getHeight()).getCentre()));
    emptyDetailChip.setBounds(lower.withCentre(stack.removeFromBottom(lower.getHeight()).getCentre()));
}

} // namespace bt6::ui::edit
