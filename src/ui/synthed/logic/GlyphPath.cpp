/*
 * Turns the path text of a wave glyph into a juce::Path and finds the variation cell under a
 * point. waveGlyphPath looks the text up with waveGlyph, has parseGlyphPath split it into commands
 * through a Reader, and replays those on the path. The Reader only views the text, which must
 * outlive it.
 */
#include "ui/synthed/logic/GlyphPath.h"

#include <algorithm>
#include <cmath>

namespace bt6::ui::synthed::logic {
namespace {

class Reader {
public:
    explicit Reader(std::string_view source) : text(source) {}

    void skipSpaces()
    {
        while (at < text.size() && text[at] == ' ')
            ++at;
    }

    // The zero character marks the end of the text and makes parseGlyphPath stop.
    char nextLetter()
    {
        skipSpaces();
        return at < text.size() ? text[at++] : '\0';
    }

    // Reads an optional minus, digits and a fraction, with no exponent or plus sign. If no digit
    // follows, the result is 0.
    float number()
    {
        skipSpaces();
        bool negative = false;
        if (at < text.size() && text[at] == '-') {
            negative = true;
            ++at;
        }
        double value = 0.0;
        while (at < text.size() && isDigit(text[at]))
            value = value * 10.0 + (text[at++] - '0');
        if (at < text.size() && text[at] == '.') {
            ++at;
            double scale = 0.1;
            while (at < text.size() && isDigit(text[at])) {
                value += (text[at++] - '0') * scale;
                scale *= 0.1;
            }
        }
        return static_cast<float>(negative ? -value : value);
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    std::string_view text;
    std::size_t at = 0;
};

} // namespace

// Commands read before the stop are kept. Every command needs its own letter: in "L4 2 11 2" the
// third number is taken for a letter and ends the reading.
std::vector<GlyphCommand> parseGlyphPath(std::string_view text)
{
    using Kind = GlyphCommand::Kind;
    std::vector<GlyphCommand> commands;
    Reader reader(text);
    for (;;) {
        GlyphCommand command;
        int count = 0;
        switch (reader.nextLetter()) {
        case 'M': command.kind = Kind::Move, count = 2; break;
        case 'L': command.kind = Kind::Line, count = 2; break;
        case 'Q': command.kind = Kind::Quadratic, count = 4; break;
        case 'C': command.kind = Kind::Cubic, count = 6; break;
        default: return commands;
        }
        for (int i = 0; i < count; ++i)
            command.points[static_cast<std::size_t>(i)] = reader.number();
        commands.push_back(command);
    }
}

const WaveGlyph& waveGlyph(int wave)
{
    // A negative wave gives the first glyph.
    return waveGlyphs[static_cast<std::size_t>(std::clamp(wave, 0, static_cast<int>(waveGlyphs.size()) - 1))];
}

juce::Path waveGlyphPath(int wave)
{
    using Kind = GlyphCommand::Kind;
    juce::Path path;
    for (const auto& command : parseGlyphPath(waveGlyph(wave).path)) {
        const auto& p = command.points;
        switch (command.kind) {
        case Kind::Move: path.startNewSubPath(p[0], p[1]); break;
        case Kind::Line: path.lineTo(p[0], p[1]); break;
        // Control points come before the end point: "Q7 13 9 2" bends towards (7, 13) and ends at
        // (9, 2).
        case Kind::Quadratic: path.quadraticTo(p[0], p[1], p[2], p[3]); break;
        case Kind::Cubic: path.cubicTo(p[0], p[1], p[2], p[3], p[4], p[5]); break;
        }
    }
    return path;
}

// The right and bottom edges count as outside. In a box of 100 x 80 the point (60, 50) is in row
// 2, column 1, hence cell 5.
int variationCellAt(double x, double y, double width, double height)
{
    if (width <= 0.0 || height <= 0.0 || x < 0.0 || y < 0.0 || x >= width || y >= height)
        return -1;
    const int row = std::min(3, static_cast<int>(std::trunc(4.0 * y / height)));
    const int column = x >= width / 2.0 ? 1 : 0;
    return 2 * row + column;
}

} // namespace bt6::ui::synthed::logic
