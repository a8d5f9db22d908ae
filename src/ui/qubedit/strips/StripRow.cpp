/*
 * Connects the row's controls to the edited model. User actions change the model or its view
 * filter and then tell the owner, and sync carries the model's state back into the controls. The
 * vectors rooms and articulations link the two sides: they hold model indices in strip order, so
 * segment s stands for element s - 1. They are only as fresh as the last sync, which must run
 * after definitions are added, moved or removed and before a segment is used again. addTo comes
 * once, before the first layout.
 */
#include "ui/qubedit/strips/StripRow.h"

#include "core/Utf8.h"
#include "ui/qubedit/area/BandLayout.h"
#include "ui/qubedit/logic/NameRules.h"
#include "ui/qubedit/logic/QubCommands.h"
#include "ui/widgets/services/Accessibility.h"
#include "ui/widgets/theme/B6LookAndFeel.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/theme/TypeSpec.h"

#include <algorithm>
#include <array>
#include <tuple>

namespace bt6::ui::qubedit {
namespace {

constexpr int levelsButtonPx = 28;
constexpr int levelsGapPx = 6;
constexpr int articulationGapPx = 44;
constexpr int stripLabelPx = 16;
constexpr float drumTypeFontPx = 16.058825f;
// The position in this list is the model's drumType value, so the order must not change. The box's
// ids are one higher, because JUCE keeps id 0 for "nothing selected".
constexpr std::array<const char*, 6> drumTypeNames{"KICK", "SNARE", "HI-HAT", "TOM", "CYMBAL", "UNKNOWN"};
// The full-width plus of the strips is not in the editor's typeface, so its tabs show the plain one.
const char* const plusSign = "+";

int labelWidth(const juce::Label& label)
{
    return textWidthCeil(label.getText(), label.getFont());
}

} // namespace

// Sets the font of the drum type box. layOut measures the names with this same font, so the column
// width matches the text drawn.
class StripRow::DrumTypeLookAndFeel : public widgets::B6LookAndFeel {
public:
    juce::Font getComboBoxFont(juce::ComboBox&) override { return makeFont({drumTypeFontPx, 400, 0.0f}); }
};

StripRow::StripRow(Owner& editor, logic::QubEditModel& edited)
    : owner(editor), model(edited), drumTypeLook(std::make_unique<DrumTypeLookAndFeel>())
{
}

StripRow::~StripRow()
{
    // JUCE expects no component to use a look-and-feel that is being destroyed, so the box lets go
    // of it first.
    drumType.setLookAndFeel(nullptr);
}

void StripRow::addTo(juce::Component& editor, juce::Component& levelsButton)
{
    for (auto [label, text] : {std::pair{&roomLabel, "ROOM CHANNELS"}, std::pair{&articulationLabel, "ARTICULATION"},
                               std::pair{&drumTypeLabel, "DRUM TYPE"}}) {
        label->setText(text, juce::dontSendNotification);
        label->setInterceptsMouseClicks(false, false);
        label->setBorderSize({});
        label->setJustificationType(juce::Justification::bottomLeft);
        label->setFont(makeFont(type::caps));
        editor.addAndMakeVisible(*label);
    }
    for (std::size_t i = 0; i < drumTypeNames.size(); ++i)
        drumType.addItem(drumTypeNames[i], static_cast<int>(i) + 1);
    drumType.setTooltip("The kind of drum this qub is");
    drumType.setLookAndFeel(drumTypeLook.get());
    drumType.onChange = [this] {
        // Without a selection the id is 0 and chosen becomes -1, which makes no command. Neither
        // does choosing the current type again, though the owner is still told.
        const int chosen = drumType.getSelectedId() - 1;
        if (chosen >= 0 && chosen != model.drumType) {
            auto command = std::make_unique<logic::SetDrumTypeCmd>();
            command->oldType = model.drumType;
            command->newType = static_cast<std::uint8_t>(chosen);
            model.execute(std::move(command));
        }
        owner.afterEdit();
    };
    editor.addAndMakeVisible(drumType);
    editor.addAndMakeVisible(levelsButton);

    // Both strips share this wiring; the captured ofLayers tells the handlers which list a segment
    // belongs to. Pressing either strip commits an open rename before the press is handled.
    const auto wire = [this, &editor](ReorderStrip& strip, bool ofLayers, const char* name, const char* tip) {
        setNameAndTitle(strip, name);
        strip.setTooltip(tip);
        strip.setFitToText(true);
        strip.onSelect = [this, ofLayers](int segment) { selectStripSegment(ofLayers, segment); };
        strip.onReorder = [this, ofLayers](int from, int to) { reorderDefinitions(ofLayers, from, to); };
        strip.onMenu = [this, ofLayers](int segment, juce::Point<int> screen) {
            owner.showDefMenu(ofLayers, segment, screen);
        };
        strip.onPress = [this] { endRenameArticulation(true); };
        editor.addAndMakeVisible(strip);
    };
    wire(roomStrip, true, "Room channel filters",
         "Click to filter; drag to reorder; right-click to delete a room channel");
    wire(articulationStrip, false, "Articulation filters",
         "Click to filter; drag to reorder; right-click to delete an articulation");
    articulationStrip.onDoubleClick = [this](int segment) { beginRenameArticulation(segment); };
    setNameAndTitle(articulationName, "Articulation name");
    articulationName.setJustification(juce::Justification::centredLeft);
    articulationName.onReturnKey = [this] { endRenameArticulation(true); };
    articulationName.onFocusLost = [this] { endRenameArticulation(true); };
    articulationName.onEscapeKey = [this] { endRenameArticulation(false); };
    // Added hidden: the box's visibility is what tells the other methods that a rename is open.
    editor.addChildComponent(articulationName);
}

// With three definitions the segments run from 0 to 4: 0 clears the filter with -1, 2 filters by
// order[1], and 4, the plus, adds a definition instead of filtering.
void StripRow::selectStripSegment(bool ofLayers, int segment)
{
    const auto& order = ofLayers ? rooms : articulations;
    if (segment == static_cast<int>(order.size()) + 1) {
        if (ofLayers)
            model.addRoomChannel();
        else
            model.addArticulation({});
        owner.afterEdit();
        return;
    }
    const std::int32_t chosen = segment <= 0 ? -1 : order.at(static_cast<std::size_t>(segment - 1));
    // Changing a copy of the whole filter keeps what the other strip has chosen.
    auto filter = model.viewFilter;
    (ofLayers ? filter.layer : filter.articulation) = chosen;
    model.setViewFilter(filter);
    owner.refreshView();
}

void StripRow::reorderDefinitions(bool ofLayers, int from, int to)
{
    const auto& order = ofLayers ? rooms : articulations;
    const int size = static_cast<int>(order.size());
    if (from < 0 || to < 0 || from == to || from >= size || to >= size)
        return;
    // Strip positions become model indices here, and from < to passes on the direction, which the
    // indices alone cannot show. With the order 2, 0, 1, moving position 0 to 2 passes indices 2
    // and 1, yet the move goes right.
    model.moveDefinition(ofLayers, static_cast<std::uint32_t>(order[static_cast<std::size_t>(from)]),
                         static_cast<std::uint32_t>(order[static_cast<std::size_t>(to)]), from < to);
    owner.afterEdit();
}

void StripRow::beginRenameArticulation(int tab)
{
    if (tab < 1 || tab > static_cast<int>(articulations.size()))
        return;
    const auto& articulation =
        model.articulations[static_cast<std::size_t>(articulations[static_cast<std::size_t>(tab - 1)])];
    // The id is kept rather than the index, because an index may point to another articulation
    // once the list changes while the box is open.
    renamedArticulation = articulation.id;
    // Segment bounds are relative to the strip. Adding the strip's position gives the coordinates
    // of the editor, the parent of both the strip and the box.
    const auto segment = articulationStrip.segmentBounds(tab) + articulationStrip.getPosition();
    // Short tabs get a 140 px box centred on them: a tab at 100 that is 60 wide puts the box at
    // 60. It is then pushed back inside the editor if it sticks out.
    const int width = std::max(segment.getWidth(), 140);
    const auto* editor = articulationName.getParentComponent();
    const auto editorBounds = editor != nullptr ? editor->getLocalBounds() : juce::Rectangle<int>();
    articulationName.setBounds(juce::Rectangle<int>(segment.getX() + (segment.getWidth() - width) / 2, segment.getY(),
                                                    width, segment.getHeight())
                                   .constrainedWithin(editorBounds));
    articulationName.setText(core::utf8(articulation.name), false);
    articulationName.selectAll();
    // Has to come before the focus request, as JUCE gives keyboard focus only to a component that
    // is showing.
    articulationName.setVisible(true);
    articulationName.toFront(false);
    articulationName.grabKeyboardFocus();
}

void StripRow::endRenameArticulation(bool commit)
{
    // Hiding the box can take its focus away, which calls this method again with commit set. This
    // test stops that second call, so Escape does not end up committing.
    if (!articulationName.isVisible())
        return;
    articulationName.setVisible(false);
    const auto id = std::exchange(renamedArticulation, std::nullopt);
    if (!commit || !id)
        return;
    auto& list = model.articulations;
    const auto index = logic::QubEditModel::definitionIndexOf(list, *id);
    // The articulation may have gone while the box was open; the typed name is then dropped.
    if (index >= list.size())
        return;
    // Includes the current name of the articulation itself; the index tells the check which entry
    // is being renamed.
    std::vector<std::string> names;
    for (const auto& articulation : list)
        names.push_back(articulation.name);
    const auto check = logic::validateArticulationName(names, index, articulationName.getText().toStdString());
    if (!check.code.empty()) {
        // The box is already hidden and the model unchanged, so a refused name is lost and the
        // owner only gets the message.
        owner.renameRefused(check.message);
        return;
    }
    // Compares the name that the check returned, which is also the one stored, so confirming the
    // same name makes no edit.
    if (check.name == list[index].name)
        return;
    model.renameArticulation(static_cast<std::uint32_t>(index), check.name);
    owner.afterEdit();
}

void StripRow::sync()
{
    for (auto* label : {&roomLabel, &articulationLabel, &drumTypeLabel})
        label->setColour(juce::Label::textColourId, themeColour(ThemeColour::textMuted));
    // Sent without notification, as onChange would otherwise treat a refresh as the user's choice.
    drumType.setSelectedId(model.drumType + 1, juce::dontSendNotification);

    const auto fill = [](ReorderStrip& strip, const std::vector<std::int32_t>& order, std::int32_t filtered,
                         const std::function<juce::String(std::int32_t)>& labelOf) {
        juce::StringArray labels{"ALL"};
        // Stays on "ALL" when there is no filter or when the filtered definition is not among the
        // tabs.
        int selected = 0;
        for (std::size_t i = 0; i < order.size(); ++i) {
            labels.add(labelOf(order[i]));
            if (order[i] == filtered)
                selected = static_cast<int>(i) + 1;
        }
        labels.add(core::utf8(plusSign));
        strip.setSegments(labels, selected);
        // A press under way refers to the old segments, whose numbers may now mean other
        // definitions.
        strip.resetDragState();
    };
    rooms = model.visibleDefinitions(true, false);
    fill(roomStrip, rooms, model.viewFilter.layer,
         [&](std::int32_t i) { return core::utf8(roomTabLabel(model.layers[static_cast<std::size_t>(i)].name)); });
    articulations = model.definitionOrder(false);
    fill(articulationStrip, articulations, model.viewFilter.articulation,
         [&](std::int32_t i) { return core::utf8(model.articulations[static_cast<std::size_t>(i)].name); });
    // Closes the rename box if its articulation is no longer listed. Nothing is committed, because
    // endRenameArticulation returns once the box is hidden.
    if (articulationName.isVisible() && renamedArticulation &&
        std::none_of(articulations.begin(), articulations.end(), [&](std::int32_t i) {
            return model.articulations[static_cast<std::size_t>(i)].id == *renamedArticulation;
        })) {
        articulationName.setVisible(false);
        renamedArticulation.reset();
    }
    // Follows the filling, which enables all segments. The plus for rooms is off while the model
    // has no further room channel to offer.
    roomStrip.setSegmentEnabled(roomStrip.segmentCount() - 1, model.nextRoomChannel().has_value());
    articulationStrip.setSegmentEnabled(articulationStrip.segmentCount() - 1, true);
}

// Cuts the row up in a fixed order: labels from the top, the drum type from the right, then rooms,
// levels button and articulations from the left. Each cut is limited to the width that remains, so
// a narrow row shrinks the later parts first.
void StripRow::layOut(juce::Rectangle<int> row, juce::Component& levelsButton)
{
    const auto labels = row.removeFromTop(stripLabelPx);
    int widestName = 0;
    for (const char* name : drumTypeNames)
        widestName = std::max(widestName, textWidthCeil(name, drumTypeLook->getComboBoxFont(drumType)));
    // A third of the row up to 104 px, or more if the label or the longest name needs it. A 240 px
    // row asks for 80, a 600 px row for 104.
    const int drumWidth = std::max({labelWidth(drumTypeLabel) + 4, widestName + 30, std::min(row.getWidth() / 3, 104)});
    auto drumColumn = row.removeFromRight(std::min(drumWidth, row.getWidth()));
    drumTypeLabel.setBounds(labels.withLeft(drumColumn.getX()).withWidth(drumColumn.getWidth()));
    drumType.setBounds(drumColumn.withSizeKeepingCentre(drumColumn.getWidth(), 28));

    // Leaves 2 px free above and below, so a 40 px lane holds a strip 36 px high.
    const auto stripArea = [](juce::Rectangle<int> lane) {
        return lane.withTrimmedTop(2).withHeight(lane.getHeight() - 4);
    };
    // An empty strip still leaves its label room, so that the two section labels never overlap.
    const int roomWidth = std::min(std::max(roomStrip.contentWidth(), labelWidth(roomLabel) + 4),
                                   std::max(0, row.getWidth() - (levelsGapPx + levelsButtonPx)));
    // The limit above keeps 34 px for the gap and the levels button: of 200 px the rooms take at
    // most 166.
    auto roomSpan = row.removeFromLeft(roomWidth);
    roomStrip.setBounds(stripArea(roomSpan));
    roomLabel.setBounds(labels.withLeft(roomSpan.getX()).withWidth(roomSpan.getWidth()));
    row.removeFromLeft(std::min(levelsGapPx, row.getWidth()));
    auto levelsSpan = row.removeFromLeft(std::min(levelsButtonPx, row.getWidth()));
    levelsButton.setBounds(levelsSpan.withSizeKeepingCentre(levelsButtonPx, levelsButtonPx));
    row.removeFromLeft(std::min(articulationGapPx, row.getWidth()));
    auto articulationSpan = row.removeFromLeft(std::min(articulationStrip.contentWidth(), row.getWidth()));
    articulationStrip.setBounds(stripArea(articulationSpan));
    // The label may be wider than its strip, so that a short or squeezed strip does not cut off
    // the heading.
    articulationLabel.setBounds(labels.withLeft(articulationSpan.getX())
                                    .withWidth(std::max(articulationSpan.getWidth(), labelWidth(articulationLabel))));
}

void StripRow::resizeFlashes()
{
    roomFlash.resize(model.layers.size());
    articulationFlash.resize(model.articulations.size());
}

void StripRow::flashHidden(const logic::Sample& sample, std::uint32_t now)
{
    // The two filters are tested separately, so a sample can count as hidden by one, both or
    // neither. A filter of -1 hides nothing.
    if (model.viewFilter.layer != -1 && model.viewFilter.layer != sample.layer)
        roomFlash.trigger(sample.layer + 1, now);
    if (model.viewFilter.articulation != -1 && model.viewFilter.articulation != sample.articulation)
        articulationFlash.trigger(sample.articulation + 1, now);
}

void StripRow::flashTabs(std::uint32_t now)
{
    // The tabsFlashing flag allows one more pass after the last flash has ended; that pass sends
    // zero levels, without which the tabs would stay lit.
    if (!roomFlash.hasActive() && !articulationFlash.hasActive() && !tabsFlashing)
        return;
    bool anyLit = false;
    for (auto [strip, order, tracker] : {std::tuple{&roomStrip, &rooms, &roomFlash},
                                         std::tuple{&articulationStrip, &articulations, &articulationFlash}}) {
        // One level per segment, all dark at first. Filling starts at index 1, so "ALL" never
        // lights, and the bound protects against an order longer than the strip.
        std::vector<float> levels(static_cast<std::size_t>(std::max(strip->segmentCount(), 0)), 0.0f);
        for (std::size_t i = 0; i < order->size() && i + 1 < levels.size(); ++i)
            levels[i + 1] = std::clamp(tracker->level((*order)[i], now), 0.0f, 1.0f);
        anyLit = anyLit || std::ranges::any_of(levels, [](float level) { return level > 0.0f; });
        strip->setFlashLevels(std::move(levels));
    }
    tabsFlashing = anyLit;
    roomFlash.expire(now);
    articulationFlash.expire(now);
}

} // namespace bt6::ui::qubedit
