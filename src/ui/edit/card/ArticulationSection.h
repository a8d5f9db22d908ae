#pragma once

#include "ui/edit/card/CardHooks.h"
#include "ui/edit/card/CardPainter.h"
#include "ui/edit/card/ClassFlash.h"
#include "ui/edit/card/LadderEditor.h"
#include "ui/widgets/Widgets.h"
#include "ui/widgets/sets/RouteChoices.h"

namespace bt6::ui::edit {

/// The card's ARTICULATION section. Most lanes play the one articulation that a slider chooses. The hi-hat and the
/// toms can instead classify each hit, and then have a row for each class that says what it plays.
class ArticulationSection {
public:
    ArticulationSection(juce::Component& card, const CardHooks&, EditViewModel&);

    /// Before the card turns to another lane.
    void leaveLane();
    void refresh(int lane, const LaneTexts&);

    RouteMode routeMode() const noexcept { return mode; }

    void flashTick(juce::uint32 nowMs, const CardRows&);
    void layOut(const CardRows&);
    void paint(const CardPainter&, const CardRows&) const;

private:
    class GearButton : public juce::Button {
    public:
        GearButton();
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    };

    struct RouteChip {
        widgets::B6DropChip box{"Articulation route"};
        std::vector<tomqub::RouteItem> items;
    };

    bool isHat() const noexcept { return lane == core::Lane::Hat; }
    bool isAuto() const noexcept { return mode == RouteMode::HatAuto || mode == RouteMode::TomAuto; }
    juce::Colour accent() const;

    void refreshAutoControls(bool autoOn);
    tomqub::RouteState routeStateOf(int zone) const;
    void refreshChip(int zone);
    void onAutoClicked();
    void onRouteChosen(int zone);
    void paintRouteRow(const CardPainter&, juce::Rectangle<int> row, int zone) const;

    juce::Component& card;
    const CardHooks& hooks;
    EditViewModel& model;

    int lane = 0;
    LaneTexts texts;
    midi::NoteMap noteMap;
    RouteMode mode = RouteMode::None;
    ClassFlash flash;
    float flashLevel = 0.0f;

    widgets::B6HSlider slider{"Articulation"};
    widgets::B6Toggle autoToggle{"Auto articulation"};
    GearButton gear;
    std::array<RouteChip, 4> chips;
    LadderEditor ladder{model};
};

} // namespace bt6::ui::edit
