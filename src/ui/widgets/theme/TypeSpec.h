#pragma once

#include <juce_graphics/juce_graphics.h>

namespace bt6::ui {

/// A text style.
struct TypeSpec {
    float size = 0.0f;     ///< The font height in pixels.
    int weight = 400;      ///< 700 and above is bold.
    float tracking = 0.0f; ///< Extra pixels after each character.

    bool operator==(const TypeSpec&) const = default;
};

/// The text styles that all views share.
namespace type {
inline constexpr TypeSpec button{13.0f, 700, 1.5f};
inline constexpr TypeSpec body{14.0f, 400, 0.0f};
inline constexpr TypeSpec caps{10.5f, 800, 1.5f};
inline constexpr TypeSpec buttonSmall{12.0f, 700, 1.0f};
inline constexpr TypeSpec small{10.5f, 400, 0.0f};
inline constexpr TypeSpec tab{14.0f, 700, 2.6f};
inline constexpr TypeSpec menu{15.0f, 400, 0.0f};
inline constexpr TypeSpec title{17.0f, 700, 0.0f};
inline constexpr TypeSpec note{13.0f, 400, 0.0f};
inline constexpr TypeSpec label{12.0f, 700, 1.9f};
inline constexpr TypeSpec bodySmall{13.5f, 400, 0.0f};
inline constexpr TypeSpec chip{10.5f, 800, 1.0f};
inline constexpr TypeSpec display{26.0f, 800, 3.8f};
inline constexpr TypeSpec noteStrong{13.0f, 700, 0.0f};
inline constexpr TypeSpec capsWide{10.5f, 700, 2.6f};
inline constexpr TypeSpec tiny{10.0f, 700, 0.0f};
inline constexpr TypeSpec headline{20.0f, 800, 3.0f};
inline constexpr TypeSpec heading{16.0f, 700, 1.0f};
inline constexpr TypeSpec section{11.0f, 800, 2.0f};
inline constexpr TypeSpec bodyStrong{14.0f, 700, 0.0f};
} // namespace type

/// The one typeface of the editor. Layouts are measured against it, so the system's default is never used.
inline constexpr const char* typefaceName = "DejaVu Sans";

juce::Font makeFont(const TypeSpec&);

/// The width of `text` on one line.
float textWidth(const juce::String& text, const juce::Font&);
float textWidth(const juce::String& text, const TypeSpec&);

/// The whole pixels that `text` needs on one line.
int textWidthCeil(const juce::String& text, const juce::Font&);
int textWidthCeil(const juce::String& text, const TypeSpec&);

} // namespace bt6::ui
