#pragma once

#include "ui/widgets/buttons/B6Button.h"

#include <functional>

namespace bt6::ui::library {

/// A rounded notice with a bold title, a note, an optional progress bar, a main button and a "PAUSE" button. It has
/// no logic of its own: the owner sets its content and answers its hooks. The library page shows the progress of
/// imports in one. Message thread.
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

        bool operator==(const Content&) const = default;
    };

    static constexpr int normalHeight = 64;

    IncludedLibraryBanner();

    /// True when the owner must lay out again: the banner appeared, disappeared or changed its height.
    bool setContent(Content);
    const Content& getContent() const noexcept { return content; }

    int preferredHeight() const { return normalHeight; }

    void paint(juce::Graphics&) override;
    void resized() override;

    std::function<void()> onPrimary;
    std::function<void()> onPause;

    widgets::B6Button primaryButton{"DOWNLOAD", widgets::B6Button::Variant::Primary};
    widgets::B6Button pauseButton{"PAUSE", widgets::B6Button::Variant::Outlined};

private:
    Content content;
};

} // namespace bt6::ui::library
