/*
 * Lays out one sample of the widgets in their various states and paints them all into a snapshot.
 * The constructor runs one method per row, and these pass each new control to add, which owns it,
 * places it and moves a shared cursor along. The main test then paints the whole stage under both
 * palettes and checks each control's area for content. A second test checks the typeface that the
 * texts rely on.
 */
#include "support/gui/Controls.h"
#include "support/gui/Snapshot.h"
#include "support/gui/Stage.h"
#include "ui/widgets/Widgets.h"

#include <gtest/gtest.h>

namespace bt6::ui::widgets {
namespace {

/// Every control in each of its looks, flowing in rows.
class Gallery : public test::Stage {
public:
    Gallery() : Stage(1040, 500)
    {
        // The rows run in this order because each starts below the bottom left by the previous
        // ones. With the present heights the last row ends at 478 of the 500 pixels, so another
        // row needs a taller stage.
        for (const auto addRow :
             {&Gallery::addButtons, &Gallery::addIcons, &Gallery::addChips, &Gallery::addChoices, &Gallery::addLabels,
              &Gallery::addSliders, &Gallery::addKnobsAndFaders, &Gallery::addLines}) {
            (this->*addRow)();
            cursor = {margin, bottom + margin};
        }
    }

    // Owns the controls. As a member of the derived class it is destroyed before the Stage base,
    // so the children go before their parent.
    juce::OwnedArray<juce::Component> controls;

private:
    static constexpr int margin = 16;

    // Returns the concrete type, which lets callers go on to set properties specific to the
    // control. Rows don't wrap: a control that passes the right edge is caught by the bounds check
    // in the test.
    template <typename Control>
    Control& add(Control* control, int width, int height)
    {
        show(*controls.add(control), {cursor.x, cursor.y, width, height});
        cursor.x += width + 8;
        // Keeps the lowest edge so far, so the tallest control of a row decides where the next one
        // starts.
        bottom = std::max(bottom, cursor.y + height);
        return *control;
    }

    template <typename Control>
    Control& addFitted(Control* control, int height)
    {
        // The width is read here, before the caller changes anything on the returned control.
        return add(control, control->bestWidth(), height);
    }

    void addButtons()
    {
        using enum B6Button::Variant;
        addFitted(new B6Button("OUTLINED"), 30);
        addFitted(new B6Button("RAISED", Raised), 30);
        addFitted(new B6Button("PRIMARY", Primary), 30);
        addFitted(new B6Button("LIT"), 30).setLit(true);
        addFitted(new B6Button("REMOVE"), 30).danger = true;
        addFitted(new B6Button("DISABLED"), 30).setEnabled(false);
        add(new B6Button("A NAME TOO LONG TO FIT"), 130, 30).setElide();
        add(new B6BackPill("Back"), 92, 30);
        add(new B6CloseButton("Close"), 30, 30);
        add(new B6IconButton(Icon::Load, "Load"), 133, 30).label = "ANALYZING";
    }

    void addIcons()
    {
        // Counts through the enumerators, so an icon is covered as long as it comes before Letter
        // and the values have no gaps.
        for (int number = 0; number < static_cast<int>(Icon::Letter); ++number) {
            const auto icon = static_cast<Icon>(number);
            auto& button = add(new B6IconButton(icon, "Icon " + juce::String(number)), 28, 28);
            if (icon == Icon::Expand || icon == Icon::Collapse || icon == Icon::Headphones)
                button.variant = B6IconButton::Variant::Frameless;
        }
        add(new B6IconButton('M', "Mute"), 28, 28).setLit(true);
        add(new B6IconButton(Icon::Heart, "Favourite", B6IconButton::Variant::Frameless), 28, 28).setLit(true);
    }

    void addChips()
    {
        for (int lane = 0; lane < 6; ++lane) {
            auto* chip = new B6Chip(juce::StringArray("KICK", "SNARE", "HI-HAT", "TOMS", "RIDE", "CRASH")[lane]);
            chip->lane = lane;
            addFitted(chip, 26).setToggleState(lane % 2 == 0, juce::dontSendNotification);
        }
        // The limit is inclusive, so a glyph added after lock would not be shown until the limit
        // moves.
        for (int glyph = 0; glyph <= static_cast<int>(GlyphKind::lock); ++glyph) {
            auto& button = add(new B6Button("Glyph " + juce::String(glyph)), 28, 26);
            button.setGlyph(static_cast<GlyphKind>(glyph));
            button.fontScale = 1.4f;
        }
    }

    void addChoices()
    {
        using enum B6SegmentGroup::Style;
        add(new B6SegmentGroup({"LIVE", "DRUM", "KIT", "OFF"}, Standard, "Equal"), 288, 28).setSegmentEnabled(3, false);
        add(new B6SegmentGroup({"A", "B", "C"}, Compact, "Compact"), 90, 22).setSelectedIndex(1, false);
        auto& chip = add(new B6DropChip("Threshold"), 140, 28);
        // juce::String takes a plain char literal as ASCII, so the text with the real minus sign
        // goes through utf8.
        chip.addItem(core::utf8("−60 dB"), 1);
        chip.setSelectedId(1, juce::dontSendNotification);
        add(new B6ViewTabs({"TRIGGER", "MIX", "MIDI", "LIBRARY"}), 420, 36).setDot(3, true);
    }

    void addLabels()
    {
        addFitted(new B6StatePill("CAPTURING", "State"), 26);
        add(new B6StatePill("PLAY THE TRACK TO CAPTURE HITS", "Hint"), 170, 36).setTwoLines();
        add(new B6Toggle("Off"), 40, 22);
        add(new B6Toggle("On"), 40, 22).setToggleState(true, juce::dontSendNotification);
        auto& radio = add(new juce::ToggleButton("Overwrite"), 120, 22);
        radio.setRadioGroupId(1);
        radio.setToggleState(true, juce::dontSendNotification);
        auto& field = add(new juce::TextEditor(), 220, 26);
        styleTextField(field);
        field.setText(withAllLanesHint({}) + core::utf8(" … ∞ ›"));
    }

    void addSliders()
    {
        using enum B6HSlider::FillStyle;
        for (const auto style : {gradient, bipolar, plain})
            add(new B6HSlider("Slider", style), 180, 24).setValue(7.5);
        add(new B6RangeRibbon("Range", B6RangeRibbon::Variant::Range), 180, 24).setRange(20.0, 70.0);
        add(new B6RangeRibbon("Single", B6RangeRibbon::Variant::Single), 180, 24).setLane(4);
    }

    void addKnobsAndFaders()
    {
        const auto addKnob = [this](const char* label, const char* unit, double low, double high, double value,
                                    int size) -> B6Knob& {
            auto& knob = add(new B6Knob(), size, size + 14);
            knob.setLabel(label);
            knob.setUnit(unit);
            // The range comes before the value, because a slider holds its value to the current
            // range: 1400 would not survive in a default one.
            knob.setRange(low, high);
            knob.setValue(value);
            knob.setAccentLane(controls.size() % 6);
            return knob;
        };
        addKnob("Thresh", "dB", -96, 0, -48, 46);
        addKnob("Release", "ms", 0, 4000, 1400, 60);
        addKnob("Attack", "", -100, 100, -40, 60).setBipolar(true);
        addKnob("Mix", "%", 0, 100, 0, 60);
        addKnob("Freq", "Hz", 20, 20000, 12000, 110).textScale = 0.8f;
        auto& allLanes = addKnob("Size", "%", 0, 100, 80, 60);
        allLanes.enableAllLanesDrag();
        // Leaves the knob in its Alt-hover state for the snapshots.
        test::hover(allLanes, {1, 1}, test::altKey);

        auto& level = add(new B6Fader("Level"), 34, 140);
        level.setRange(-60.0, 6.0);
        // Worked out from the range, so it has to follow setRange. With -12 at the middle of -60
        // to 6, the skew is about 2.18 and the value -9 sits about 57 percent of the way up.
        level.setSkewFactorFromMidPoint(-12.0);
        level.setValue(-9.0);
        add(new B6Meter("Meter"), 8, 140).level = 0.7f;
        add(new B6Fader("Amount"), 28, 140).setValue(3.0);
    }

    void addLines()
    {
        add(new B6ThresholdLine("THRESHOLD line", B6ThresholdLine::Variant::Threshold), 480, 30).setTag("KICK");
        add(new B6ThresholdLine("DETAIL line", B6ThresholdLine::Variant::Detail), 480, 30).locked = true;
    }

    juce::Point<int> cursor{margin, margin};
    int bottom = 0;
};

// Compares every pixel with the top left one, so a single flat colour is blank whatever it is. An
// image without pixels counts as blank too.
bool isBlank(const juce::Image& image)
{
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (image.getPixelAt(x, y) != image.getPixelAt(0, 0))
                return false;
    return true;
}

TEST(Gallery, EveryControlPaintsAndFollowsThePalette)
{
    Gallery gallery;
    // Narrowing the chip to 28 pixels puts the centre 14 pixels from its left edge, on the dot
    // rather than on the text.
    const auto kickDot = test::control(gallery, "KICK").getBounds().withWidth(28).getCentre();

    const auto standard = test::saveSnapshot(gallery, "widgets", 2.0f);
    Theme::instance().setColourSafe(true);
    const auto colourSafe = test::saveSnapshot(gallery, "widgets-colour-safe", 2.0f);
    // The theme is one shared instance, so the standard palette is restored for whatever runs next
    // in the process.
    Theme::instance().setColourSafe(false);

    // The snapshots are taken at twice the size, so positions in the gallery are doubled to find
    // their pixels.
    EXPECT_EQ(standard.getPixelAt(2 * kickDot.x, 2 * kickDot.y).getARGB(), 0xffff5a3c);
    EXPECT_EQ(colourSafe.getPixelAt(2 * kickDot.x, 2 * kickDot.y).getARGB(), 0xffe69f00);
    for (auto* control : gallery.controls) {
        // Inside the frame, so that a button without its icon or text counts as blank.
        const auto inside = control->getBounds().reduced(control->getWidth() > 10 ? 6 : 0);
        EXPECT_FALSE(isBlank(standard.getClippedImage(inside * 2))) << control->getTitle();
        EXPECT_TRUE(gallery.getLocalBounds().contains(control->getBounds())) << control->getTitle();
    }
}

TEST(Gallery, TheTypefaceIsInstalledWithEverySignTheEditorWrites)
{
    for (const auto& [spec, style] : {std::pair(type::body, "Book"), std::pair(type::caps, "Bold")}) {
        const auto typeface = makeFont(spec).getTypefacePtr();
        // Checking the name and style shows that the request wasn't met by a substitute font.
        EXPECT_EQ(typeface->getName(), "DejaVu Sans");
        EXPECT_EQ(typeface->getStyle(), style);
        // A UTF-32 literal gives one whole code point per step, where a plain one would give
        // single bytes.
        for (const auto sign : std::u32string_view(U"−–—…∞›“”’"))
            EXPECT_TRUE(typeface->getNominalGlyphForCodepoint(static_cast<juce::juce_wchar>(sign)))
                << std::uint32_t(sign);
    }
}

} // namespace
} // namespace bt6::ui::widgets
