#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <string>

namespace bt6::ui::library {

/// "SAMPLE:" and the name of the sample set loaded in the current lane. Message thread.
class LoadedSampleLine : public juce::Component {
public:
    /// What the hit editor knows of the loaded set. Only `name` and `detail` are drawn.
    struct Content {
        std::string name;
        std::string detail; ///< Follows the name, such as a count in parentheses.
        std::string extra;
        int number = 0;
    };

    /// How the line's room is shared: the detail first, the name after it.
    struct Layout {
        bool showsText = false;
        int nameWidth = 0, detailWidth = 0; ///< The boxes given, which may cut the texts.
        bool cut = false;
    };

    LoadedSampleLine();

    /// False, changing nothing, when name, detail and number are as before.
    bool setContent(const Content&);
    const Content& content() const noexcept { return current; }

    static int labelWidth();
    int nameWidth() const;
    int detailWidth() const;

    /// The layout for given text widths; pure.
    static Layout layoutFor(int width, int labelWidth, int nameWidth, int detailWidth, bool hasText);
    Layout layout() const;

    void paint(juce::Graphics&) override;
    void mouseMove(const juce::MouseEvent&) override;
    void mouseExit(const juce::MouseEvent&) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    juce::Rectangle<int> textArea() const;

    Content current;
};

} // namespace bt6::ui::library
