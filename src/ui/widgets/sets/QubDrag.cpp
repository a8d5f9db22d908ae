/*
 * Carries a sample set from a list row to a drop target as a drag-and-drop description. A press
 * arms `QubDragStarter` with a payload, and the pointer leaving the row's component fires its
 * `startDrag` callback. `startQubDrag` packs a payload with `toVar` for the drag container above
 * the source, and `read` turns such a description back into a payload. `isValid` gates both the
 * arming and the start.
 */
#include "ui/widgets/sets/QubDrag.h"

#include "core/Lane.h"
#include "core/Utf8.h"
#include "platform/PathText.h"
#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::widgets {

void paintDropHighlight(juce::Graphics& g, juce::Rectangle<float> target, float cornerRadius)
{
    g.setColour(themeColour(ThemeColour::accentWash));
    g.fillRoundedRectangle(target, cornerRadius);
    g.setColour(themeColour(ThemeColour::accent));
    // Inset by half the 1.5 px stroke, so the outline stays within the target.
    g.drawRoundedRectangle(target.reduced(0.75f), cornerRadius, 1.5f);
}

} // namespace bt6::ui::widgets

namespace bt6::ui::library::logic {
namespace {

constexpr auto dragKind = "bt6.qubDrag";

/// Articulations travel as 1..16; 0 drags the whole set.
constexpr std::int64_t highestDragArticulation = 16;

} // namespace

std::optional<QubDrag> QubDrag::read(const juce::var& description)
{
    // A plain string or the object of another drag ends here, before its other fields are read.
    if (description.getDynamicObject() == nullptr || description["kind"].toString() != dragKind)
        return std::nullopt;

    const int type = description["type"];
    // Checked before the cast, so a negative or too large number becomes `Unknown` and not an
    // invalid enumerator.
    const bool isKnownType = type >= 0 && type < static_cast<int>(lib::DrumType::Unknown);
    return QubDrag{.path = description["path"].toString().toStdString(),
                   .art = description["art"],
                   .type = isKnownType ? static_cast<lib::DrumType>(type) : lib::DrumType::Unknown,
                   .name = description["name"].toString().toStdString()};
}

juce::var QubDrag::toVar() const
{
    const juce::DynamicObject::Ptr object(new juce::DynamicObject);
    object->setProperty("kind", dragKind);
    object->setProperty("path", core::utf8(path));
    object->setProperty("art", art);
    object->setProperty("type", static_cast<int>(type));
    object->setProperty("name", core::utf8(name));
    return object.get();
}

QubDrag QubDrag::fromEntry(const QubEntry& entry, int lane)
{
    if (entry.path.empty() || entry.isUninstalledOffer())
        return {};
    // A number that is absent, below 1 or above 16 becomes 0, the whole set. The test runs on the
    // 64-bit value, so the later cast to int cannot change it.
    const bool isWholeSetArticulation = !entry.articulation || *entry.articulation < 1 || *entry.articulation > highestDragArticulation;
    // Ride and crash share the cymbal type.
    const auto laneType = core::isLane(lane)
                              ? static_cast<lib::DrumType>(std::min(lane, static_cast<int>(lib::DrumType::Cymbal)))
                              : lib::DrumType::Unknown;
    return QubDrag{.path = entry.path,
                   .art = isWholeSetArticulation ? 0 : static_cast<int>(*entry.articulation),
                   .type = entry.isArticulationRow ? lib::DrumType::Unknown : laneType,
                   .name = entry.name};
}

bool QubDrag::isValid() const
{
    return fs::lowerExtension(path) == "qub" || fs::isAudioFileExtension(path);
}

juce::ScaledImage makeDragImage(const QubDrag& drag)
{
    constexpr float scale = 2.0f, padding = 12.0f;
    const auto name = core::utf8(drag.name);
    const juce::Rectangle pill(std::clamp(textWidth(name, type::body) + 2.0f * padding, 80.0f, 260.0f), 30.0f);
    // The image holds twice the logical size: a text 100 wide gives a pill of 124 by 30 and an
    // image of 248 by 60 pixels. Returning the scale along with it brings it back to 124 by 30 on
    // screen.
    const auto pixels = (pill * scale).getSmallestIntegerContainer();

    juce::Image image(juce::Image::ARGB, pixels.getWidth(), pixels.getHeight(), true);
    {
        // Lives in its own scope, so that drawing has ended before the image is handed out.
        juce::Graphics g(image);
        g.addTransform(juce::AffineTransform::scale(scale));
        fillAndStrokeThemed(g, pill, cornerRadiusFor(pill), ThemeColour::raised, ThemeColour::accent);
        paintText(g, name, type::body, ThemeColour::textStrong,
                  pill.reduced(padding, 0.0f).getSmallestIntegerContainer(), juce::Justification::centredLeft,
                  Overflow::Ellipsis);
    }
    return {image, scale};
}

bool startQubDrag(const QubDrag& drag, juce::Component& source)
{
    auto* container = juce::DragAndDropContainer::findParentDragContainerFor(&source);
    if (container == nullptr || !drag.isValid())
        return false;

    // The image starts 14 left of and 15 above the pointer, which puts the pointer at half the
    // pill's height.
    const juce::Point imageOffset(-14, -15);
    container->startDragging(drag.toVar(), &source, makeDragImage(drag), false, &imageOffset);
    return true;
}

bool QubDragStarter::arm(QubDrag drag, std::function<void()> whenStarted)
{
    // Assigned on refusal too, so a press with nothing to drag also disarms a payload left from
    // before.
    armed = startDrag && drag.isValid();
    if (armed) {
        pending = std::move(drag);
        onStart = std::move(whenStarted);
    }
    return armed;
}

bool QubDragStarter::mouseDrag(juce::Component& component, const juce::MouseEvent& event)
{
    // After the start, every further move returns true without starting again. Before it, an
    // unarmed press or a pointer still inside gives false.
    if (started || !armed || component.getLocalBounds().contains(event.getPosition()))
        return started;

    // Both flags change before the callbacks run, so a nested call already sees the drag as
    // started. `onStart` is taken out as it is called and thus runs once.
    armed = false;
    started = true;
    juce::NullCheckedInvocation::invoke(std::exchange(onStart, nullptr));
    juce::NullCheckedInvocation::invoke(startDrag, pending, component);
    return true;
}

bool QubDragStarter::finish()
{
    // `arm` does not clear this flag, so without this call the next press would report a running
    // drag at its first move.
    started = false;
    onStart = nullptr;
    return std::exchange(armed, false);
}

} // namespace bt6::ui::library::logic
