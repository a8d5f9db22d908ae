#pragma once

#include "ui/synthed/logic/SynthOneHit.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace bt6::ui::synthed {

/// The cached picture that both one-hit views draw: redrawn only when marked dirty, resized or shown in another
/// palette. Message thread.
class CachedPicture {
public:
    /// Draws the cached image, rendering it first when needed. True when it rendered.
    bool paintInto(juce::Graphics&, juce::Component&, const std::function<void(juce::Graphics&, int w, int h)>& draw);

    bool dirty = true;
    int renders = 0;

private:
    juce::Image image;
    int palette = -1;
};

/// The common frame of both pictures: the background, and the plot between the header and the label strip.
struct PictureFrame {
    float plotX = 8.0f, plotWidth = 0.0f, plotTop = 0.0f, plotHeight = 0.0f;
    int headerHeight = 0;

    float plotBottom() const { return plotTop + plotHeight; }
};

PictureFrame pictureFrame(int w, int h);
void paintPictureBackground(juce::Graphics&, int w, int h);
/// An axis label of the pictures, kept inside the plot.
void drawAxisLabel(juce::Graphics&, const juce::String&, float x, const PictureFrame&);

/// One hit of the lane's synth at full (solid) and half (ghost) velocity, as the engine renders it.
class HeroScope : public juce::Component, public juce::SettableTooltipClient {
public:
    HeroScope();

    void paint(juce::Graphics&) override;

    std::function<void()> onRendered;
    const logic::SynthOneHit* oneHit = nullptr;
    int lane = 0;
    juce::String caption;
    CachedPicture picture;

private:
    void drawPicture(juce::Graphics&, int w, int h) const;
    void drawCurve(juce::Graphics&, const std::vector<float>& samples, int span, const PictureFrame&,
                   juce::Colour) const;
};

/// The same hit's spectrum on a logarithmic axis, with markers at the fundamental, CUTOFF and NOISE F.
class HeroSpectrum : public juce::Component, public juce::SettableTooltipClient {
public:
    HeroSpectrum();

    void paint(juce::Graphics&) override;

    const logic::SynthOneHit* oneHit = nullptr;
    const state::LaneSynthState* record = nullptr;
    int lane = 0;
    CachedPicture picture;

private:
    void drawPicture(juce::Graphics&, int w, int h) const;
};

} // namespace bt6::ui::synthed
