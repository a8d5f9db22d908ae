/*
 * Words, sizes and paints the card for a kind of notice, which `kindFor` picks from the status.
 * The text is looked up from the kind whenever it is needed, so the kind is the one thing stored.
 * Set the kind first and then call `place`, because the card's size follows from the wording and
 * `setKind` does not resize it.
 */
#include "ui/shell/notices/KitPrepareNotice6.h"

#include "ui/widgets/theme/Paint.h"

namespace bt6::ui::shell {
namespace {

using Kind = KitPrepareNotice6::Kind;

constexpr int paddingX = 18;
constexpr int paddingY = 14;
constexpr int lineGap = 4;
constexpr int headingHeight = static_cast<int>(type::title.size);
constexpr int detailHeight = static_cast<int>(type::body.size);

struct Wording {
    juce::String heading, detail;
};

Wording wordingOf(Kind kind)
{
    switch (kind) {
    case Kind::Preparing: break;
    case Kind::Overloaded:
        return {"This computer can't keep up with Kit mode",
                "Kit mode stays silent until it catches up. Drum and Live modes still work."};
    case Kind::EventDiffers:
        return {"This event plays differently from its audio file",
                "Brontal plays the audio file as it is. Bounce the event before adding Brontal."};
    }
    return {"Preparing Kit mode", {}};
}

} // namespace

// An overload outranks an event that differs, and that outranks preparing: with both
// `kitOverloaded` and `kitPreparing` set, the result is Overloaded. A busy file hides all three.
std::optional<Kind> KitPrepareNotice6::kindFor(const KitStatus& status)
{
    if (status.fileBusy)
        return std::nullopt;
    if (status.kitOverloaded)
        return Kind::Overloaded;
    if (status.eventDiffers)
        return Kind::EventDiffers;
    return status.kitPreparing ? std::optional(Kind::Preparing) : std::nullopt;
}

KitPrepareNotice6::KitPrepareNotice6()
    : TitledComponent(wordingOf(Kind::Preparing).heading, juce::AccessibilityRole::staticText)
{
    setName("KIT preparing notice");
    setInterceptsMouseClicks(false, false);
}

void KitPrepareNotice6::setKind(Kind newKind)
{
    if (std::exchange(kind, newKind) == newKind)
        return;
    setTitle(wordingOf(kind).heading);
    repaint();
}

void KitPrepareNotice6::place(juce::Rectangle<int> host, juce::Rectangle<int> target)
{
    constexpr int topWithoutTarget = 96;
    const auto [heading, detail] = wordingOf(kind);
    // The width is that of the longer text plus 36. The height is the heading plus 28, and a
    // detail adds its own line and the gap of 4.
    const juce::Rectangle card(std::max(textWidthCeil(heading, type::title), textWidthCeil(detail, type::body)) + 2 * paddingX,
                               headingHeight + (detail.isEmpty() ? 0 : lineGap + detailHeight) + 2 * paddingY);
    // `withCentre` settles the horizontal place and `withY` then replaces the vertical one: a host
    // at y 0 puts the card's top at 96.
    setBounds(target.isEmpty() ? card.withCentre(host.getCentre()).withY(host.getY() + topWithoutTarget)
                               : card.withCentre(target.getCentre()));
}

void KitPrepareNotice6::paint(juce::Graphics& g)
{
    fillAndStrokeThemed(g, getLocalBounds().toFloat(), Theme::cornerRadius, ThemeColour::popup, ThemeColour::outline);

    const auto [heading, detail] = wordingOf(kind);
    auto area = getLocalBounds().reduced(paddingX, paddingY);
    paintText(g, heading, type::title, ThemeColour::textStrong, area.removeFromTop(headingHeight), juce::Justification::centred);
    paintText(g, detail, type::body, ThemeColour::textStrong, area.withTrimmedTop(lineGap), juce::Justification::centred);
}

} // namespace bt6::ui::shell
