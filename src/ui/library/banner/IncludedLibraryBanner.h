#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <functional>
#include <utility>
#include <vector>

namespace bt6::ui::library {

/// A rounded notice with a bold title, a note or a list of lines, an optional progress bar, a main button, a
/// "PAUSE" button and an optional close glyph. It has no logic of its own: the owner sets its content and answers
/// its hooks. The library page shows the included library and the progress of imports in one; a narrow owner
/// sets `stacked` and sizes it by `stackedMetrics`. Message thread.
class IncludedLibraryBanner : public juce::Component {
public:
    struct Content {
        bool visible = false;
        bool primaryEnabled = false;
        bool showPause = false;
        float progress = -1.0f; ///< 0..1 draws a bar, clamped; negative draws none.
        juce::String title;
        juce::String note;
        juce::String primaryText; ///< Empty hides the main button.
        bool closable = false;
        std::vector<std::pair<juce::String, juce::String>> lines; ///< A text and its trailing detail.

        bool operator==(const Content&) const = default;
    };

    /// The vertical layout of the stacked form, in pixels; absent rows are -1.
    struct StackedMetrics {
        int titleTop = 10;
        int titleHeight = 20;
        int textTop = 30;
        int textHeight = 17;
        int buttonsTop = -1;
        int progressTop = -1;
        int totalHeight = 0;
    };

    /// The close glyph: "Hide", with that tooltip (a `juce::Button` is its own tooltip client).
    class CloseGlyph final : public juce::Button {
    public:
        CloseGlyph();
        void paintButton(juce::Graphics&, bool highlighted, bool down) override;
    };

    static constexpr int normalHeight = 64;
    static constexpr int lineHeight = 17;

    IncludedLibraryBanner();

    /// True when the owner must lay out again: the banner appeared, disappeared or changed its height.
    bool setContent(Content);
    const Content& getContent() const noexcept { return content; }

    /// 64 without lines; with lines (and the note as one more), 17 for each and 40 more, at least 64.
    int preferredHeight() const;
    StackedMetrics stackedMetrics(int width) const;

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onPrimary;
    std::function<void()> onPause;
    std::function<void()> onHide;

    widgets::B6Button primaryButton{"DOWNLOAD", widgets::B6Button::Variant::Primary};
    widgets::B6Button pauseButton{"PAUSE", widgets::B6Button::Variant::Outlined};
    CloseGlyph closeGlyph;
    bool stacked = false;

private:
    int shownLineCount() const;
    bool titleTakesTwoLines(int width) const;
    void layOutNormal();
    void layOutStacked();
    void paintNormal(juce::Graphics&);
    void paintStacked(juce::Graphics&);
    void paintLines(juce::Graphics&, juce::Rectangle<int> area) const;
    void paintProgress(juce::Graphics&, juce::Rectangle<float> track) const;

    Content content;
};

/// The longest start of `text` that fits `width` in `font` with "…" after it, or the text itself when it fits.
juce::String fitWithEllipsis(const juce::String& text, const juce::Font& font, float width);

} // namespace bt6::ui::library
