/*
 * Builds a card of level faders from the outputs that a backend reports and keeps the two in step.
 * The constructor reads names, roles and gains, groups the channels into columns, places these in
 * rows and sizes the card to fit. A moved fader writes its gain to the backend, while vizTick()
 * reads gains and levels back, apart from the gain of a column under drag. The gains at the start
 * and end of a drag make its undo step.
 */
#include "ui/mix/hosted/PmixModal.h"

#include "core/Utf8.h"
#include "ui/mix/model/MixViewModel.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/undo/AppliedChange.h"

namespace bt6::ui::mix {
namespace logic {
namespace {

// The fader therefore spans -8 dB at 0 to +4.5 dB at 100: (100 - 64) * 0.125 = 4.5. Gains beyond
// that stop at an end.
constexpr float unityPosition = 64.0f, dbPerStep = 0.125f, topPosition = 100.0f;

} // namespace

PmixLayout layoutPmixColumns(const std::vector<host::PmixColumn>& columns)
{
    PmixLayout layout;
    int x = 0, row = 0;
    for (const auto& column : columns) {
        // The fader's 26 pixels, a gap of 4 and meters at a pitch of 8, less the 2 after the last
        // one: 44 for a stereo pair, 36 for a mono output. resized() must place the parts to the
        // same sum.
        const int width = std::max(column.channelCount, 1) * 8 + 28;
        // The test on x lets the first column of a row stand however wide it is. Stereo columns
        // advance by 68, so the tenth ends at 612 + 44 = 656, and the eleventh, which would end at
        // 724, starts a new row.
        if (x > 0 && x + width > pmixRowWidth) {
            ++row;
            x = 0;
        }
        layout.slots.push_back({row, x, width});
        layout.maxRowWidth = std::max(layout.maxRowWidth, x + width);
        x += width + pmixColumnGap;
    }
    layout.rowCount = row + 1;
    return layout;
}

float pmixPosition(float gainDb)
{
    return std::clamp(gainDb / dbPerStep + unityPosition, 0.0f, topPosition);
}

float pmixGainDb(float position)
{
    return (position - unityPosition) * dbPerStep;
}

juce::String pmixValueText(float position)
{
    auto text = core::utf8(formatTenths(pmixGainDb(position)));
    if (text.startsWithChar('-'))
        text = core::utf8("\u2212") + text.substring(1);
    return text + " dB";
}

std::pair<juce::String, juce::String> splitTwoLines(const juce::String& text, float width, const TypeSpec& spec)
{
    if (textWidth(text, spec) <= width)
        return {text, {}};
    int best = -1;
    float bestWidth = 0.0f;
    // Tries the spaces from left to right and keeps the one whose wider half is narrowest; on a
    // tie the earlier one stays. With wider halves of 50, 38 and 45 pixels, the second space wins.
    for (int at = text.indexOfChar(' '); at >= 0; at = text.indexOfChar(at + 1, ' ')) {
        const float wider = std::max(textWidth(text.substring(0, at), spec), textWidth(text.substring(at + 1), spec));
        if (best < 0 || wider < bestWidth) {
            best = at;
            bestWidth = wider;
        }
    }
    // A single long word stays whole; paint() squeezes it to fit.
    if (best < 0)
        return {text, {}};
    return {text.substring(0, best), text.substring(best + 1)};
}

} // namespace logic

namespace {

constexpr int cardMargin = 44, titleRoom = 92, emptyWidth = 80, leastRowWidth = 37, cardTop = 68;
constexpr int faderTop = 60, faderWidth = 26, faderHeight = 112, meterWidth = 6;
constexpr TypeSpec nameType = type::caps;

} // namespace

PmixModal::PmixModal(MixBackend* mixBackend, const juce::String& pluginName, viz::B6VizService& ticker,
                     shell::UndoHost* history)
    : title(pluginName + core::utf8(" \u00b7 OUTPUT MIX")), backend(mixBackend), viz(ticker), undoHost(history)
{
    const int count = backend ? std::clamp(backend->hostedOutputCount(), 0, host::maxHostedOutputs) : 0;
    std::vector<std::string> names;
    std::vector<std::uint8_t> roles;
    std::vector<float> gains;
    for (int channel = 0; channel < count; ++channel) {
        const auto output = backend->hostedOutput(channel);
        names.push_back(output.name);
        roles.push_back(output.role);
        gains.push_back(output.gain);
    }
    const auto grouped = host::buildPmixColumns(roles, names, count);
    const auto layout = logic::layoutPmixColumns(grouped);
    rowCount = layout.rowCount;
    maxRowWidth = layout.maxRowWidth;
    for (std::size_t i = 0; i < grouped.size(); ++i)
        addColumn(grouped[i], layout.slots[i],
                  logic::pmixPosition(gains[static_cast<std::size_t>(grouped[i].firstChannel)]));
    // This must follow the columns, since it sets the size and so runs resized(), which places
    // them. The ticks start last, when the card is complete.
    finishConstruction();
    viz.addClient(this);
}

PmixModal::~PmixModal()
{
    viz.removeClient(this);
}

void PmixModal::addColumn(const host::PmixColumn& grouped, const logic::PmixColumnSlot& slot, float position)
{
    auto column = std::make_unique<Column>();
    column->column = grouped;
    column->slot = slot;
    column->value = position;
    column->label = core::utf8(grouped.name);
    column->fader = std::make_unique<widgets::B6Fader>(column->label + " level");
    auto& fader = *column->fader;
    fader.setRange(0.0, 100.0);
    // Silent, so that opening the card writes nothing: a gain beyond the fader's range would
    // otherwise come back clipped to -8 or +4.5 dB.
    fader.setValue(position, juce::dontSendNotification);
    // The callbacks can keep this pointer: the column is on the heap, does not move when the
    // vector grows, and owns the fader that holds them.
    auto* const owned = column.get();
    // Writes one gain to all channels of the column, so a pair whose gains differed becomes equal
    // at the first move.
    fader.onValueChange = [this, owned] {
        owned->value = static_cast<float>(owned->fader->getValue());
        if (backend)
            for (int k = 0; k < owned->column.channelCount; ++k)
                backend->setHostedOutputGain(owned->column.firstChannel + k, logic::pmixGainDb(owned->value));
        repaint();
    };
    // Reads the gains from the backend, not from the fader, so that undo can restore values that
    // differ within a pair or lie beyond the fader's range.
    fader.onDragStart = [this, owned] {
        owned->dragging = true;
        owned->startGains = currentGains(*owned);
    };
    fader.onDragEnd = [this, owned] { endDrag(*owned); };

    for (int k = 0; k < grouped.channelCount; ++k) {
        const auto name = grouped.channelCount == 1 ? column->label + " meter"
                                                    : column->label + (k == 0 ? " L" : " R") + " meter";
        column->meters.push_back(std::make_unique<widgets::B6Meter>(name));
        addAndMakeVisible(*column->meters.back());
    }
    addAndMakeVisible(fader);
    columns.push_back(std::move(column));
}

void PmixModal::finishConstruction()
{
    setName("Plugin output mix");
    setTitle("Plugin output mix");
    closeButton.onClick = [this] { juce::NullCheckedInvocation::invoke(onClose); };
    addAndMakeVisible(closeButton);
    // A lone mono column, 36 wide, gets 80 like a card without columns; one stereo pair gets 44 +
    // 44 = 88. A long title widens the card further.
    const int rowWidth = maxRowWidth < leastRowWidth ? emptyWidth : maxRowWidth + cardMargin;
    const int titleWidth = static_cast<int>(std::ceil(textWidth(title, type::title))) + titleRoom;
    setSize(std::max(rowWidth, titleWidth), rowCount * logic::pmixRowHeight + cardTop);
}

std::vector<float> PmixModal::currentGains(const Column& column) const
{
    std::vector<float> gains;
    if (backend)
        for (int k = 0; k < column.column.channelCount; ++k)
            gains.push_back(backend->hostedOutput(column.column.firstChannel + k).gain);
    return gains;
}

void PmixModal::endDrag(Column& column)
{
    // Cleared before the early returns, so that vizTick() follows the backend again even when no
    // step is recorded.
    column.dragging = false;
    if (!undoHost || !backend || column.startGains.empty())
        return;
    const auto now = currentGains(column);
    if (now == column.startGains)
        return;

    // Captures the backend and the first channel by value, and neither the card nor the column, so
    // the step does not depend on an open card. The backend must outlive the undo history.
    const auto apply = [mixBackend = backend, first = column.column.firstChannel](const std::vector<float>& gains) {
        for (std::size_t i = 0; i < gains.size(); ++i)
            mixBackend->setHostedOutputGain(first + static_cast<int>(i), gains[i]);
    };
    undoHost->record("Plugin output level",
                     std::make_unique<widgets::AppliedChange<std::vector<float>>>(column.startGains, now, apply));
    undoHost->history.beginNewTransaction();
}

void PmixModal::resized()
{
    closeButton.setBounds(getWidth() - 46, 6, 34, 34);
    for (const auto& column : columns) {
        const int x = column->slot.x, top = column->slot.row * logic::pmixRowHeight + faderTop;
        column->fader->setBounds(x + 22, top, faderWidth, faderHeight);
        for (std::size_t k = 0; k < column->meters.size(); ++k)
            column->meters[k]->setBounds(x + 52 + 8 * static_cast<int>(k), top, meterWidth, faderHeight);
    }
}

void PmixModal::vizTick(double)
{
    if (!backend)
        return;
    for (const auto& column : columns) {
        // During a drag the fader leads; otherwise it follows changes made elsewhere, such as an
        // undo. The silent setValue() keeps them from being written back.
        if (!column->dragging) {
            column->value = logic::pmixPosition(backend->hostedOutput(column->column.firstChannel).gain);
            column->fader->setValue(column->value, juce::dontSendNotification);
        }
        for (std::size_t k = 0; k < column->meters.size(); ++k) {
            auto& meter = *column->meters[k];
            // Full level reaches 0.96 of the meter's range; a level of 0.5 gives 0.48.
            const float level =
                std::clamp(std::clamp(backend->hostedOutputLevel(column->column.firstChannel + static_cast<int>(k)),
                                      0.0f, 1.0f)
                               * 0.96f,
                           0.0f, 1.0f);
            if (std::exchange(meter.level, level) != level)
                meter.repaint();
        }
    }
    repaint();
}

void PmixModal::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cardRadius, ThemeColour::popup, ThemeColour::outline);
    paintText(g, title, type::title, ThemeColour::textStrong, {22, 0, getWidth() - 80, 46});
    for (const auto& column : columns) {
        const int x = column->slot.x, top = column->slot.row * logic::pmixRowHeight;
        // The text reaches half a column gap past the controls on either side: for a pair it spans
        // x + 10 to x + 78, just where the text of the next column begins.
        const int width = std::max(column->column.channelCount, 1) * 8 + 52;
        g.setColour(themeColour(ThemeColour::text));
        g.setFont(juce::Font(juce::FontOptions(13.0f)).boldened());
        g.drawText(logic::pmixValueText(column->value), x + 10, top + 180, width, 18, juce::Justification::centred);

        const auto [first, second] = logic::splitTwoLines(column->label, static_cast<float>(width - 8), nameType);
        g.setColour(themeColour(ThemeColour::textMuted));
        g.setFont(makeFont(nameType));
        g.drawFittedText(first, x + 14, top + 204, width - 8, 14, juce::Justification::centred, 1, 0.72f);
        if (second.isNotEmpty())
            g.drawFittedText(second, x + 14, top + 218, width - 8, 14, juce::Justification::centred, 1, 0.72f);
    }
}

std::unique_ptr<juce::AccessibilityHandler> PmixModal::createAccessibilityHandler()
{
    return accessibilityFor(*this, juce::AccessibilityRole::dialogWindow);
}

} // namespace bt6::ui::mix
