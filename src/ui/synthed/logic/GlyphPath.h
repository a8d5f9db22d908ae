#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <string_view>
#include <vector>

// The small vector glyphs of the synth's wave shapes, drawn in a box 24 units wide and 14 high. Any thread.
namespace bt6::ui::synthed::logic {

struct GlyphCommand {
    enum class Kind : unsigned char { Move = 0, Line = 1, Quadratic = 2, Cubic = 3 } kind = Kind::Move;
    std::array<float, 6> points{};
};

/// "M", "L", "Q" and "C" with their numbers; any other letter or the end stops the reading.
std::vector<GlyphCommand> parseGlyphPath(std::string_view text);

inline constexpr float glyphBoxWidth = 24.0f, glyphBoxHeight = 14.0f;

/// The glyph and the name of each wave shape, by the record's `wave`.
struct WaveGlyph {
    std::string_view name;
    std::string_view path;
};

inline constexpr std::array<WaveGlyph, 7> waveGlyphs{{
    {"EXPONENTIAL", "M1 13 Q7 13 9 2 Q11 13 23 13"},
    {"TRAPEZOID", "M1 13 L4 2 L11 2 L14 13 L23 13"},
    {"TRIANGLE", "M1 13 L9 1 L17 13 L23 13"},
    {"SAW", "M1 13 L9 1 L9 13 L17 1 L17 13 L23 13"},
    {"SINE", "M1 7 C3 1 5 1 7 7 C9 13 11 13 13 7 C15 1 17 1 19 7 C20.5 4 22 4 23 7"},
    {"SQUARE", "M1 13 L1 1 L9 1 L9 13 L17 13 L17 1 L23 1"},
    {"CLUSTER", "M1 13 L1 7 L5 7 L5 13 L8 13 L8 2 L12 2 L12 13 L15 13 L15 5 L19 5 L19 13 L23 13"},
}};

/// The glyph of a shape; shapes past the last are the cluster.
const WaveGlyph& waveGlyph(int wave);

/// A shape's glyph as a path in its 24 x 14 box.
juce::Path waveGlyphPath(int wave);

/// The cell 0..7 of the morph variations' two columns and four rows under a point, or -1 outside.
int variationCellAt(double x, double y, double width, double height);

} // namespace bt6::ui::synthed::logic
