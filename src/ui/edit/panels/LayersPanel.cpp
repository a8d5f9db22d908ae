/*
 * Shows the room channels as rows with a level slider, solo and mute buttons and a draggable gain.
 * Edits go to the model or through the `RoomChannelEditor`, and `refreshFromModel` then reads the
 * editor's rows and block back into the controls. Controls for the largest number of rows exist
 * from the start and are shown as needed, while numbers, names and gains are painted. Each refresh
 * also offers the state to a throttled trace log.
 */
#include "ui/edit/panels/LayersPanel.h"

#include "core/log/Log.h"
#include "ui/edit/panels/RoomChannelEditor.h"

namespace bt6::ui::edit {
namespace {

using widgets::B6Button;
using widgets::B6RangeRibbon;

// Rows start every 48 pixels but take clicks on their first 44 only, which leaves 4 dead pixels
// between neighbours.
constexpr int headerHeight = 36, rowPitch = 48, rowHeight = 44;
constexpr float trimDbPerPixel = 0.15f;
constexpr std::uint16_t stateTraceCode = 0x0850;
constexpr int leastTraceIntervalMs = 250;

/// The line of a row that holds its number, name, gain and buttons.
juce::Rectangle<int> titleLine(int row, int width)
{
    return {0, headerHeight + rowPitch * row + 4, width, 18};
}

juce::Rectangle<int> gainBox(int row, int width)
{
    // Ends 6 pixels before the solo button: in a panel 300 wide it spans 169 to 241, and solo
    // starts at 247. Painting and `mouseDown` share it, so the gain text is also the area that
    // drags.
    return titleLine(row, width).withX(width - 131).withWidth(72);
}

juce::String quotedForTrace(const std::string& name)
{
    // Line breaks and tabs become spaces and double quotes become apostrophes, so a name can
    // neither split the record nor end its own quotes. Long names are cut at 160 characters.
    return core::utf8(name).replaceCharacters("\r\n\t\"", "   '").substring(0, 160).quoted();
}

std::string describeState(const EditViewModel& model, const RoomChannelEditor& editor)
{
    const auto address = [](const void* pointer) { return reinterpret_cast<std::intptr_t>(pointer); };
    const auto snapshot = TargetSnapshot::of(model);
    const auto& channels = editor.channels();
    const auto& block = editor.block();
    auto rows = editor.rows();
    // Pads a copy of the rows with channel -1 and an empty name, so that each record has the same
    // number of row entries. The true row count is written separately from the editor.
    rows.resize(mostRoomRows, {-1, {}, false});

    auto line = core::formatTraceLine(stateTraceCode, {address(&model), address(snapshot.instrument), snapshot.target.lane,
                                                       snapshot.target.slot, snapshot.target.key, snapshot.revision, snapshot.mode,
                                                       channels.count, editor.rows().size(), editor.selectedRow(),
                                                       block.curveLink, block.roomMixMode});
    const auto append = [&](std::initializer_list<diag::TraceValue> values) {
        for (const auto value : values)
            core::appendStateValue(line, value);
    };
    for (int row = 0; row < fewestRoomRows; ++row)
        append({rows[row].channel, rows[row].enabled});
    for (int channel = 0; channel < core::layerCount; ++channel) {
        const auto& layer = block[channel];
        // The count is tested before `present` is read, so a layer beyond it is written as absent.
        append({channel < channels.count && channels.present[channel], layer.level, layer.trimDb, layer.mute, layer.solo,
                layer.velocityCurve, layer.envelope.attackMs, layer.envelope.holdMs, layer.envelope.releaseMs});
    }
    // The last padded row follows the layers instead of joining the first rows. Anything that
    // reads the record by position relies on this order.
    append({rows.back().channel, rows.back().enabled});

    auto names = quotedForTrace(channels.names[0]);
    for (const auto& row : rows)
        names << " " << quotedForTrace(row.name);
    return line + " | " + names.toStdString();
}

} // namespace

// `refreshFromModel` unpacks this by position as level, solo, mute, so the members must keep that
// order.
struct LayersPanel::RowControls {
    explicit RowControls(int row) : level("Room channel " + juce::String(row + 1) + " level", B6RangeRibbon::Variant::Single) {}

    B6RangeRibbon level;
    B6Button solo{"S", B6Button::Variant::Raised}, mute{"M", B6Button::Variant::Raised};
};

LayersPanel::LayersPanel(EditViewModel& edited)
    : TitledComponent("Room channels"), model(edited), editor(std::make_unique<RoomChannelEditor>(edited))
{
    curveLink.setTooltip(core::utf8("Ganged edits — trims move together across layers"));
    curveLink.onClick = [this] { model.setPanelField(PanelField::CurveLink, 0, curveLink.getToggleState()); };
    addAndMakeVisible(curveLink);
    // All rows have to exist before the first refresh, which indexes every one of them.
    for (int row = 0; row < mostRoomRows; ++row)
        addRow(row);
    refreshFromModel();
}

// Defined here, where `RowControls` is complete, because the owning pointers must be able to
// delete it.
LayersPanel::~LayersPanel() = default;

void LayersPanel::addRow(int row)
{
    auto& added = *controls.emplace_back(std::make_unique<RowControls>(row));
    // Looked up on each use, since a refresh can give the row another channel. A row the editor no
    // longer has falls back to channel 0.
    const auto channel = [this, row] { return row < std::ssize(editor->rows()) ? editor->rows()[row].channel : 0; };

    added.level.setHelpText(core::utf8("Room channel level — 0% silent, 100% unity"));
    added.level.onSingleDragStart = [this, channel](const juce::MouseEvent&) { editor->beginLevelDrag(channel()); };
    added.level.onSingleChange = [this](double percent) {
        editor->dragLevelTo(static_cast<float>(percent));
        // Reads back what the editor made of the value, which also renews the painted gain text.
        refreshFromModel();
    };
    added.level.onSingleDragEnd = [this] { editor->endDrag(); };
    addChildComponent(added.level);

    for (const auto& [button, field] : {std::pair(&added.solo, PanelField::Solo), {&added.mute, PanelField::Mute}}) {
        button->hPad = 0.0;
        button->onClick = [this, channel, field = field] {
            // Toggles by the model's value, not the button's look: 0 turns the field on, anything
            // else turns it off.
            model.setPanelField(field, channel(), juce::exactlyEqual(model.panelValue(field, channel()), 0.0f));
            refreshFromModel();
        };
        addChildComponent(button);
    }
}

int LayersPanel::preferredHeight() const
{
    // Never less than `fewestRoomRows` rows, so the panel keeps its height when only a few
    // channels are present.
    return headerHeight + rowPitch * std::max(static_cast<int>(editor->rows().size()), fewestRoomRows);
}

void LayersPanel::refreshFromModel()
{
    // Taken before the editor refreshes, because the height is computed from the editor's rows.
    const int heightBefore = preferredHeight();
    editor->refresh();
    // Silent, so that showing the model's value does not write it back through `onClick`.
    curveLink.setToggleState(editor->block().curveLink, juce::dontSendNotification);

    for (int row = 0; row < mostRoomRows; ++row) {
        auto& [level, solo, mute] = *controls[row];
        const bool shown = row < std::ssize(editor->rows());
        // A hidden row gets a default `RoomRow`, whose channel still indexes the block below and
        // so has to be a valid one.
        const auto facts = shown ? editor->rows()[row] : RoomRow();
        const auto& layer = editor->block()[facts.channel];
        level.setLane(model.mode() == ViewMode::Kit ? model.currentLane() : noAccentLane);
        level.setRange(layer.level, 100.0);
        solo.setLit(layer.solo);
        mute.setLit(layer.mute);
        for (auto* control : std::initializer_list<Component*>{&level, &solo, &mute}) {
            control->setVisible(shown);
            control->setEnabled(facts.enabled);
        }
    }

    traceState();
    repaint();
    // Comes last, so that an owner who lays out again in the hook finds the rows already up to
    // date.
    if (preferredHeight() != heightBefore)
        juce::NullCheckedInvocation::invoke(onLayoutChanged);
}

void LayersPanel::traceState()
{
    if (!log::isEnabled())
        return;

    const auto nowMs = juce::Time::getMillisecondCounter();
    // Writes at most once per 250 ms without losing the last state. With refreshes at 0, 100 and
    // 200 ms, the first is written, the second starts a timer for the remaining 150 ms, and the
    // third leaves that timer alone; when it fires, the latest state is written if it differs.
    if (tracedAtMs && nowMs - *tracedAtMs < leastTraceIntervalMs) {
        if (!isTimerRunning())
            startTimer(leastTraceIntervalMs - static_cast<int>(nowMs - *tracedAtMs));
    } else if (auto line = describeState(model, *editor); line != tracedLine) {
        tracedLine = std::move(line);
        tracedAtMs = nowMs;
        log::write(tracedLine);
    }
}

void LayersPanel::timerCallback()
{
    // JUCE timers repeat, so this makes it fire once. Stopping first also lets `traceState` start
    // a new wait if the interval is not quite over.
    stopTimer();
    traceState();
}

void LayersPanel::mouseDown(const juce::MouseEvent& event)
{
    // Division truncates towards zero, so a click in the header at y = 30 gives row 0 with -6 left
    // over, and the negative rest rejects it. At y = 100 the result is row 1, 16 pixels down.
    const auto [row, within] = std::div(event.y - headerHeight, rowPitch);
    if (within < 0 || within >= rowHeight || row >= std::ssize(editor->rows()) || !editor->rows()[row].enabled)
        return;

    const int channel = editor->rows()[row].channel;
    if (gainBox(row, getWidth()).expanded(0, 1).contains(event.getPosition()))
        editor->beginTrimDrag(channel);
    else
        model.selectLayer(channel);
    repaint();
}

void LayersPanel::mouseDrag(const juce::MouseEvent& event)
{
    // Passes the whole distance from the press, not the step since the last event, with up as
    // positive: 20 pixels up are 3 dB. It also runs after a press that began no trim drag.
    editor->dragTrimsBy((event.mouseDownPosition.y - event.position.y) * trimDbPerPixel);
    refreshFromModel();
}

void LayersPanel::mouseUp(const juce::MouseEvent&)
{
    editor->endDrag();
}

void LayersPanel::resized()
{
    curveLink.setBounds(getWidth() - 33, 8, 29, 16);
    // Hidden rows are placed too, so a refresh can show them without a new layout.
    for (int row = 0; row < mostRoomRows; ++row) {
        const auto line = titleLine(row, getWidth());
        controls[row]->level.setBounds(40, line.getY() + 17, getWidth() - 54, 22);
        controls[row]->solo.setBounds(line.withX(getWidth() - 53).withWidth(18));
        controls[row]->mute.setBounds(line.withX(getWidth() - 32).withWidth(18));
    }
}

void LayersPanel::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::raised, ThemeColour::divider);
    paintHeader(g);
    for (int row = 0; row < std::ssize(editor->rows()); ++row)
        paintRow(g, row);
}

void LayersPanel::paintHeader(juce::Graphics& g) const
{
    constexpr TypeSpec linkType{type::caps.size * 0.75f, type::caps.weight, type::caps.tracking * 0.75f};
    juce::Rectangle line(14, 4, getWidth() - 53, 24);
    // The caption is cut from the right first and the title gets what remains. In a panel 300 wide
    // the line ends at 261, 6 pixels before the toggle.
    paintText(g, "CURVE LINK", linkType, ThemeColour::textMuted, line.removeFromRight(textWidthCeil("CURVE LINK", linkType)));

    const auto& stacked = editor->stackedSetName();
    paintText(g, core::utf8(stacked.empty() ? "ROOM CHANNELS" : "ROOM CHANNELS · " + stacked).toUpperCase(),
              type::section, ThemeColour::textMuted, line.withTrimmedRight(6), juce::Justification::centredLeft,
              Overflow::Ellipsis);
}

void LayersPanel::paintRow(juce::Graphics& g, int row) const
{
    const auto& facts = editor->rows()[row];
    const auto& layer = editor->block()[facts.channel];
    const auto line = titleLine(row, getWidth());
    // Fades each colour of a disabled row on top of the alpha asked for: an unselected name at 217
    // drops to about 82.
    const auto tone = [&](ThemeColour colour, std::uint8_t alpha = 255) {
        return themeColour(colour, alpha).withMultipliedAlpha(facts.enabled ? 1.0f : 0.38f);
    };
    const auto write = [&](const juce::String& text, TypeSpec spec, juce::Colour colour, juce::Rectangle<int> area,
                           juce::Justification justification) {
        g.setFont(makeFont(spec));
        g.setColour(colour);
        g.drawText(text, area, justification, true);
    };

    const auto badge = line.withX(14).withWidth(18);
    fillAndStroke(g, badge.toFloat(), Theme::smallRadius, tone(ThemeColour::well), tone(ThemeColour::divider));
    write(juce::String(row + 1), type::tiny, tone(ThemeColour::textMuted), badge, juce::Justification::centred);
    // Selection shows only in the strength of the name. Its width stops 8 pixels short of the gain
    // box, but never falls below 10 in a narrow panel.
    write(core::utf8(facts.name), type::body, tone(ThemeColour::textStrong, row == editor->selectedRow() ? 255 : 217),
          line.withX(40).withWidth(std::max(getWidth() - 179, 10)), juce::Justification::centredLeft);
    write(core::utf8(channelGainText(layer.level, layer.trimDb)), type::bodySmall, tone(ThemeColour::textMuted),
          gainBox(row, getWidth()), juce::Justification::centredRight);
}

} // namespace bt6::ui::edit
