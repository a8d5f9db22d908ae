/*
 * Draws one rendered hit in two ways, as a waveform and as a spectrum. Each view's paint hands its
 * drawPicture to a CachedPicture, which runs it only when its image is stale and otherwise copies
 * the image. Both lay themselves out with pictureFrame and draw background, grid and labels before
 * the data. The cache cannot notice a new hit, record, lane or caption, so whoever changes one has
 * to set picture.dirty and repaint. The hit and the record are borrowed pointers and must stay
 * valid while the views may paint.
 */
#include "ui/synthed/scope/HeroScope.h"

#include "core/Utf8.h"
#include "ui/synthed/logic/SynthTexts.h"
#include "ui/synthed/wells/SynthWell.h"
#include "ui/widgets/theme/Paint.h"

#include <cmath>

namespace bt6::ui::synthed {
namespace {

constexpr double lowHz = 20.0, highHz = 20000.0, floorDb = -84.0;

int paletteNow()
{
    // Serves as the cache's key for the colours in use. Neither value equals the -1 that a new
    // CachedPicture starts with.
    return Theme::instance().isColourSafe() ? 2 : 0;
}

float axisX(const PictureFrame& frame, double hz)
{
    // Equal ratios take equal widths: 20 Hz lies at the left edge, 200 Hz at one third, 2 kHz at
    // two thirds and 20 kHz at the right. The clamp keeps markers inside the plot and zero away
    // from the logarithm.
    const double f = std::clamp(hz, lowHz, highHz);
    return frame.plotX + frame.plotWidth * static_cast<float>(std::log(f / lowHz) / std::log(highHz / lowHz));
}

} // namespace

bool CachedPicture::paintInto(juce::Graphics& g, juce::Component& owner,
                              const std::function<void(juce::Graphics&, int, int)>& draw)
{
    const int w = owner.getWidth(), h = owner.getHeight();
    // A view without a usable size leaves dirty as it is, so the picture is still rendered once
    // the view has been laid out.
    if (w < 2 || h < 2)
        return false;
    bool rendered = false;
    // Size and palette are checked here, so a resize or a palette change needs no call from
    // outside.
    if (dirty || image.getWidth() != w || image.getHeight() != h || palette != paletteNow()) {
        image = juce::Image(juce::Image::ARGB, w, h, true);
        juce::Graphics picture(image);
        draw(picture, w, h);
        dirty = false;
        palette = paletteNow();
        ++renders;
        rendered = true;
    }
    g.drawImageAt(image, 0, 0);
    return rendered;
}

PictureFrame pictureFrame(int w, int h)
{
    PictureFrame frame;
    // Takes the height apart without going negative. A height of 120 gives d = 108, a 12 pixel
    // header, the plot from 18 to 102 and the rest for the axis labels. A height of 20 gives d =
    // 8, all of it header, and a plot of height 0.
    const int d = std::max(0, h - 12);
    frame.headerHeight = std::min(d, 12);
    frame.plotWidth = static_cast<float>(std::max(0, w - 16));
    frame.plotTop = static_cast<float>(frame.headerHeight + 6);
    frame.plotHeight = static_cast<float>(d - frame.headerHeight - std::min(d - frame.headerHeight, 12));
    return frame;
}

void paintPictureBackground(juce::Graphics& g, int w, int h)
{
    fillAndStrokeThemed(g, juce::Rectangle<float>(0.0f, 0.0f, static_cast<float>(w), static_cast<float>(h)),
                        Theme::cardRadius, ThemeColour::plot, ThemeColour::outline);
}

void drawAxisLabel(juce::Graphics& g, const juce::String& text, float x, const PictureFrame& frame)
{
    // The label's box is 44 wide and centred on x unless that would leave the plot. With the plot
    // from 8 to 308, x = 8 gives a box at -14, which moves to 8, and x = 300 gives one ending at
    // 322, which moves back to 264..308. The text is then aligned to that edge.
    const int top = static_cast<int>(std::trunc(frame.plotBottom())) + 1;
    const int centred = static_cast<int>(std::lround(x)) - 22;
    const int right = static_cast<int>(frame.plotX + frame.plotWidth);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::caps));
    if (centred < 8)
        g.drawText(text, juce::Rectangle<int>(8, top, 44, 12), juce::Justification::centredLeft, false);
    else if (centred + 44 > right)
        g.drawText(text, juce::Rectangle<int>(right - 44, top, 44, 12), juce::Justification::centredRight, false);
    else
        g.drawText(text, juce::Rectangle<int>(centred, top, 44, 12), juce::Justification::centred, false);
}

HeroScope::HeroScope()
{
    setName("Synth scope");
    setTitle("Synth output scope");
    setTooltip("The engine twin: one hit rendered by the synth itself at velocity 100 % (solid) and 50 % (ghost), left "
               "channel (the right leg differs only in the noise stream). Drawn once per edit.");
    setInterceptsMouseClicks(false, false);
}

void HeroScope::paint(juce::Graphics& g)
{
    // paintInto has to stay on the left: as the second operand it would be skipped, and nothing
    // drawn, whenever no callback is set. The callback follows real renders only, not copies of
    // the cached image.
    if (picture.paintInto(g, *this, [this](juce::Graphics& pg, int w, int h) { drawPicture(pg, w, h); }) && onRendered)
        onRendered();
}

// Draws one bar per pixel column from the lowest to the highest sample in it, so short peaks
// survive however many samples share a column. samples must reach as far as the hit's length or
// the span, whichever is shorter.
void HeroScope::drawCurve(juce::Graphics& g, const std::vector<float>& samples, int span, const PictureFrame& frame,
                          juce::Colour colour) const
{
    const int columns = std::max(1, static_cast<int>(std::trunc(frame.plotWidth)));
    const float mid = frame.plotTop + frame.plotHeight / 2.0f;
    juce::Path path;
    for (int n = 0; n < columns; ++n) {
        // With a span of 1000 over 300 columns, column 1 covers samples 3 to 5. When there are
        // more columns than samples, first + 1 gives each column at least one: a span of 64 puts
        // sample 2 in column 10. The product is formed in 64 bits because column times span can
        // exceed an int.
        const int first = static_cast<int>(static_cast<long long>(n) * span / columns);
        const int end = std::min(std::max(first + 1, static_cast<int>(static_cast<long long>(n + 1) * span / columns)),
                                 oneHit->length);
        // Starting both at 0 ties every bar to the centre line. Columns beyond the hit's end read
        // no samples and get a bar without height.
        float high = 0.0f, low = 0.0f;
        for (int i = first; i < end; ++i) {
            high = std::max(high, samples[static_cast<std::size_t>(i)]);
            low = std::min(low, samples[static_cast<std::size_t>(i)]);
        }
        const float top = mid - frame.plotHeight * high / 2.0f, bottom = mid - frame.plotHeight * low / 2.0f;
        path.addRectangle(frame.plotX + static_cast<float>(n), top, 1.0f, std::max(bottom - top, 0.0f));
    }
    g.setColour(colour);
    g.fillPath(path);
}

void HeroScope::drawPicture(juce::Graphics& g, int w, int h) const
{
    paintPictureBackground(g, w, h);
    const auto frame = pictureFrame(w, h);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::caps));
    g.drawText(caption, juce::Rectangle<float>(8.0f, 6.0f, frame.plotWidth, static_cast<float>(frame.headerHeight)),
               juce::Justification::centredLeft, false);
    const float mid = frame.plotTop + frame.plotHeight / 2.0f;
    g.setColour(themeColour(ThemeColour::divider, 204));
    g.drawLine(frame.plotX, mid, frame.plotX + frame.plotWidth, mid, 1.0f);

    // Without a usable hit the view keeps its background, caption and centre line.
    if (oneHit == nullptr || oneHit->length <= 1)
        return;
    // The minimum of 64 samples keeps a very short hit from being stretched further, and keeps
    // totalMs above zero for the division in the tick loop.
    const int span = std::max(64, oneHit->solidTail);
    const double totalMs = span * 1000.0 / oneHit->sampleRate;
    // Widens the tick spacing with the duration so the labels stay readable: 400 ms gets a tick
    // every 50, 800 ms every 100 and 2000 ms every 250, nine ticks in each case.
    const int step = totalMs > 1500 ? 250 : totalMs > 600 ? 100 : totalMs > 250 ? 50 : totalMs > 100 ? 20 : 10;
    for (int t = 0; t <= totalMs; t += step) {
        const float x = frame.plotX + frame.plotWidth * static_cast<float>(t / totalMs);
        g.setColour(themeColour(ThemeColour::divider, 115));
        g.drawLine(x, frame.plotTop, x, frame.plotBottom(), 1.0f);
        drawAxisLabel(g, juce::String(t), x, frame);
    }
    drawUnitBadge(g, "ms", {frame.plotX, frame.plotTop, frame.plotWidth, frame.plotHeight},
                  std::trunc(frame.plotBottom()));
    // Both curves use the solid hit's span, so the same x means the same time in each. The ghost
    // goes first and the solid curve covers it.
    drawCurve(g, oneHit->ghostLeft, span, frame, themeColour(ThemeColour::textMuted, 115));
    drawCurve(g, oneHit->solidLeft, span, frame, Theme::instance().laneColour(lane).withAlpha(juce::uint8{242}));
}

HeroSpectrum::HeroSpectrum()
{
    setName("Synth spectrum");
    setTitle("Synth one-hit spectrum");
    setTooltip(core::utf8("The same one hit's spectrum (8192-point Hann, 0 dBFS = a full-scale sine) on a log axis 20 "
                          "Hz\xE2\x80\x93" "20 kHz; markers at the fundamental, CUTOFF and NOISE F."));
    setInterceptsMouseClicks(false, false);
}

void HeroSpectrum::paint(juce::Graphics& g)
{
    picture.paintInto(g, *this, [this](juce::Graphics& pg, int w, int h) { drawPicture(pg, w, h); });
}

void HeroSpectrum::drawPicture(juce::Graphics& g, int w, int h) const
{
    paintPictureBackground(g, w, h);
    const auto frame = pictureFrame(w, h);
    g.setColour(themeColour(ThemeColour::textMuted));
    g.setFont(makeFont(type::caps));
    g.drawText(core::utf8("SPECTRUM \xC2\xB7 8192 HANN \xC2\xB7 0 dBFS = full-scale sine"),
               juce::Rectangle<float>(8.0f, 6.0f, frame.plotWidth, static_cast<float>(frame.headerHeight)),
               juce::Justification::centredLeft, false);
    static constexpr std::array<std::pair<double, const char*>, 3> ticks{{{100.0, "100"}, {1000.0, "1k"}, {10000.0, "10k"}}};
    for (const auto& [hz, text] : ticks) {
        const float x = axisX(frame, hz);
        g.setColour(themeColour(ThemeColour::divider, 128));
        g.drawLine(x, frame.plotTop, x, frame.plotBottom(), 1.0f);
        drawAxisLabel(g, text, x, frame);
    }
    drawUnitBadge(g, "Hz", {frame.plotX, frame.plotTop, frame.plotWidth, frame.plotHeight},
                  std::trunc(frame.plotBottom()));

    // The axis and its labels are already drawn, so a missing spectrum leaves an empty but
    // labelled plot.
    if (oneHit == nullptr || oneHit->spectrumDb.empty())
        return;
    // One value per pixel column, spaced logarithmically over the same limits as axisX, so the
    // curve lines up with ticks and markers.
    const int columns = std::max(2, static_cast<int>(std::trunc(frame.plotWidth)));
    const auto values = logic::logFrequencyColumns(oneHit->spectrumDb, oneHit->sampleRate, columns, lowHz, highHz);
    // Two paths, because the filled area must run down to the baseline and close, while the
    // stroked line should follow the curve only.
    juce::Path area, line;
    area.startNewSubPath(frame.plotX, frame.plotBottom());
    for (int j = 0; j < columns; ++j) {
        // Maps 0 dB to the top of the plot, -42 dB to half height and -84 dB to the bottom; levels
        // outside that range stay on the edge.
        const float y = frame.plotBottom() -
                        frame.plotHeight * std::clamp((values[static_cast<std::size_t>(j)] - static_cast<float>(floorDb)) /
                                                          static_cast<float>(-floorDb),
                                                      0.0f, 1.0f);
        const float x = frame.plotX + static_cast<float>(j);
        area.lineTo(x, y);
        j == 0 ? line.startNewSubPath(x, y) : line.lineTo(x, y);
    }
    area.lineTo(frame.plotX + static_cast<float>(columns - 1), frame.plotBottom());
    area.closeSubPath();
    const auto colour = Theme::instance().laneColour(lane);
    g.setColour(colour.withAlpha(juce::uint8{46}));
    g.fillPath(area);
    g.setColour(colour.withAlpha(juce::uint8{217}));
    g.strokePath(line, juce::PathStrokeType(1.2f));

    // The record is needed for the markers alone; the spectrum shows without it.
    if (record == nullptr)
        return;
    const std::array<std::pair<double, juce::String>, 3> markers{{{record->freqHz, juce::String(logic::noteName(record->freqHz))},
                                                                  {record->cutoffHz, "CUTOFF"},
                                                                  {record->noiseFilterHz, "NOISE F"}}};
    for (std::size_t i = 0; i < markers.size(); ++i) {
        const float x = axisX(frame, markers[i].first);
        juce::Path mark;
        // The line starts 12 pixels down, which leaves the top row free for labels.
        mark.startNewSubPath(x, frame.plotTop + 12.0f);
        mark.lineTo(x, frame.plotBottom());
        const std::array<float, 2> dashes{3.0f, 3.0f};
        juce::Path dashed;
        // The dashes come back as an outline, so they are filled rather than stroked.
        juce::PathStrokeType(1.0f).createDashedStroke(dashed, mark, dashes.data(), 2);
        g.setColour(themeColour(ThemeColour::text, 140));
        g.fillPath(dashed);
        g.setColour(themeColour(ThemeColour::text));
        // CUTOFF sits one row lower than the other two labels, so it stays readable when its
        // frequency is close to one of theirs.
        const float labelY = frame.plotTop + (i == 1 ? 12.0f : 0.0f);
        // A label that would run past the plot's right edge is set on the line's left side instead.
        const float labelWidth = textWidth(markers[i].second, g.getCurrentFont());
        // With the plot ending at 308, a label 40 wide at x = 280 would reach 323, so its box
        // becomes 197..277 and the text ends 3 pixels left of the line.
        if (x + 3.0f + labelWidth > frame.plotX + frame.plotWidth)
            g.drawText(markers[i].second, juce::Rectangle<float>(x - 83.0f, labelY, 80.0f, 12.0f),
                       juce::Justification::centredRight, false);
        else
            g.drawText(markers[i].second, juce::Rectangle<float>(x + 3.0f, labelY, 80.0f, 12.0f),
                       juce::Justification::centredLeft, false);
    }
}

} // namespace bt6::ui::synthed
