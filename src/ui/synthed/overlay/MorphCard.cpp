/*
 * Runs the MORPH card: it connects the switch, the select button, the pad, the variation cells and
 * the file list to the edited lane and the host's hooks. The constructor sets the click handlers,
 * and attach() must follow to put the controls on the card and the list on the editor; until then
 * the repaints of card and editor are skipped. A file picked in the list comes back through
 * chooseFile(), which loads it and closes the list, or leaves it open with the error.
 */
#include "ui/synthed/overlay/MorphCard.h"

#include "ui/synthed/cards/SynthCard.h"
#include "ui/synthed/logic/MorphListing.h"
#include "ui/widgets/theme/Paint.h"
#include "ui/widgets/theme/Theme.h"
#include "ui/widgets/undo/ParamUndo.h"

#include <cmath>

namespace bt6::ui::synthed {
namespace {

constexpr juce::uint8 dimAlpha = 0x6C;
constexpr TypeSpec nameType = type::label;
const juce::Rectangle<int> nameBox{136, 32, 136, 24};

} // namespace

MorphCard::MorphCard(SynthEditing& editing, const SynthEditDeps& hooks, bool cardShown)
    : edits(editing), deps(hooks), shown(cardShown)
{
    // The toggle state goes into the record first, because writeRecord() takes no argument and
    // writes what the record holds.
    morphSwitch.onClick = [this] {
        edits.editedRecord().morphOn = morphSwitch.getToggleState();
        edits.writeRecord();
        repaintCard();
    };
    selectButton.onClick = [this] { toggleBrowser(!list.isVisible()); };
    // Marks the lane's present file, so that the first rescan can highlight it.
    if (deps.morphPath)
        if (const auto path = deps.morphPath(edits.editedLane()); !path.empty())
            list.setSelectedPath(path);
}

void MorphCard::attach(SynthCard& morphCard, juce::Component& owner)
{
    card = &morphCard;
    editor = &owner;
    syncSwitch();
    card->setHeaderControl(&morphSwitch);
    for (juce::Component* extra : std::initializer_list<juce::Component*>{&selectButton, &pad, &variations})
        card->addExtra(extra);
    card->setPaintHook([this](juce::Graphics& g) { paintCard(g); });
    card->setOverlayHook([this](juce::Graphics& g) { paintCardOver(g); });
    // A child of the editor and not of the card, so it is not clipped to the card.
    // addChildComponent() leaves it hidden until toggleBrowser() shows it.
    editor->addChildComponent(list);
}

void MorphCard::layOut(juce::Rectangle<int> cardBounds)
{
    selectButton.setBounds(8, 32, 120, 24);
    pad.setBounds(8, 64, 128, 128);
    variations.setBounds(146, 80, 54, 108);
    // The controls above use the card's own coordinates, but the list uses the editor's, hence the
    // offset. A card at (300, 100), 280 by 260, puts the list at (308, 160), 264 by 192.
    list.setBounds(cardBounds.getX() + 8, cardBounds.getY() + 60, cardBounds.getWidth() - 16,
                   std::min(cardBounds.getHeight() - 68, 200));
    if (!shown)
        list.setVisible(false);
}

void MorphCard::tick(double clock)
{
    // A negative start means that no clock has been seen yet; the first one becomes the zero point
    // of the animation.
    if (clockStart < 0.0)
        clockStart = clock;
    const double elapsedMs = (clock - clockStart) * 1000.0;
    // Whole frames since the start, wrapped at padFrameCount. A clock at or before the start gives
    // frame 0.
    const int next = elapsedMs > 0.0 ? static_cast<int>(std::trunc(elapsedMs / padFrameMs)) % padFrameCount : 0;
    if (next != frame) {
        frame = next;
        pad.repaint();
    }
}

bool MorphCard::closeBrowserOnPress(const juce::Component* pressed)
{
    if (!list.isVisible())
        return false;
    const auto inside = [pressed](const juce::Component& c) {
        return pressed == &c || c.isParentOf(pressed);
    };
    // The select button has to be left out: if its press closed the list here, its click would
    // find the list hidden and open it again.
    if (inside(list) || inside(selectButton))
        return false;
    list.setVisible(false);
    if (editor != nullptr)
        editor->repaint();
    return true;
}

void MorphCard::syncSwitch()
{
    // Without a notification, because one would run onClick and write the record back.
    morphSwitch.setToggleState(edits.editedRecord().morphOn, juce::dontSendNotification);
}

double MorphCard::morphAmountPct() const
{
    return edits.rawValue(edits.laneParamId("synth.morph"), 0.0f);
}

void MorphCard::setMorphAmount(double fraction)
{
    if (deps.params == nullptr)
        return;
    // The fraction becomes a percentage, snaps to a legal step in plain units and only then is
    // normalised: 0.3 is 30 before snapping.
    if (auto* parameter = deps.params->getParameter(edits.laneParamId("synth.morph")))
        shell::setAsGesture(*parameter,
                            parameter->convertTo0to1(parameter->getNormalisableRange().snapToLegalValue(
                                static_cast<float>(fraction * 100.0))));
}

void MorphCard::toggleBrowser(bool show)
{
    if (show) {
        // Lists the folder afresh on each opening, which also clears an earlier error message.
        list.rescan();
        list.toFront(false);
    }
    // Stays hidden while the card itself is not shown.
    list.setVisible(show && shown);
    if (editor != nullptr)
        editor->repaint();
}

void MorphCard::chooseFile(const std::string& path)
{
    if (deps.loadMorph) {
        // On an error the list stays open and shows the text in place of its rows, while the
        // selected path and the remembered folder keep their values.
        if (const auto error = deps.loadMorph(edits.editedLane(), path); !error.empty()) {
            list.message = juce::String::fromUTF8(error.c_str());
            list.repaint();
            repaintCard();
            if (editor != nullptr)
                editor->repaint();
            return;
        }
    }
    list.setSelectedPath(path);
    const juce::String text = juce::String::fromUTF8(path.c_str());
    // juce::File expects an absolute path, so any other path is selected without remembering a
    // folder.
    if (juce::File::isAbsolutePath(text))
        rememberFolder(juce::File(text).getParentDirectory());
    list.setVisible(false);
    repaintCard();
    if (editor != nullptr)
        editor->repaint();
}

void MorphCard::rememberFolder(const juce::File& folder)
{
    if (deps.setLastMorphFolder && folder.isDirectory())
        deps.setLastMorphFolder(folder.getFullPathName().toStdString());
}

juce::String MorphCard::cardName() const
{
    const int lane = edits.editedLane();
    const auto path = deps.morphPath ? deps.morphPath(lane) : std::string();
    if (path.empty())
        return {};
    auto name = juce::String::fromUTF8(logic::morphDisplayName(path).c_str());
    // Reached only with a path, so a lane without a file has an empty name and no suffix.
    if (deps.morphError && !deps.morphError(lane).empty())
        name += " (missing)";
    return name;
}

void MorphCard::variationChosen()
{
    pad.repaint();
    repaintCard();
}

void MorphCard::repaintCard()
{
    if (card != nullptr)
        card->repaint();
}

void MorphCard::paintCard(juce::Graphics& g)
{
    const auto box = nameBox.toFloat();
    fillAndStrokeThemed(g, box, cornerRadiusFor(box), ThemeColour::well, ThemeColour::outline);
    if (const auto name = cardName(); name.isNotEmpty()) {
        const bool failed = deps.morphError && !deps.morphError(edits.editedLane()).empty();
        paintText(g, name, nameType, failed ? ThemeColour::warning : ThemeColour::textStrong, nameBox.reduced(8, 0),
                  juce::Justification::centredLeft, Overflow::Ellipsis);
    }
    // Before attach() there is no card, and the width counts as 0.
    const int cardWidth = card != nullptr ? card->getWidth() : 0;
    paintText(g, "VARIATION", type::caps, ThemeColour::textMuted, {146, 64, cardWidth - 154, 14},
              juce::Justification::centredLeft);
    paintText(g, juce::String::fromUTF8("HUE \xE2\x86\x92 \xC2\xB7 MIX \xE2\x86\x93"), type::caps,
              ThemeColour::textMuted, {8, 194, 128, 14}, juce::Justification::centred);
}

void MorphCard::paintCardOver(juce::Graphics& g)
{
    // With morph off, a black veil at alpha 108 of 255, about 42 %, covers the pad and the
    // variation cells; the switch and the select button are left out.
    if (edits.editedRecord().morphOn)
        return;
    g.setColour(juce::Colours::black.withAlpha(dimAlpha));
    for (const juce::Component* c : std::initializer_list<const juce::Component*>{&pad, &variations}) {
        const auto r = c->getBounds().toFloat();
        g.fillRoundedRectangle(r, cornerRadiusFor(r));
    }
}

} // namespace bt6::ui::synthed
