#pragma once

#include "dsp/math/Fft.h"
#include "midi/NoteMap.h"
#include "midi/TomRangeSong.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace bt6 {
struct ClassVizTap;
}

namespace bt6::ui::midiview {

/// What the trigger range overlay shows behind its lines: for toms a scrolling spectrogram on a logarithmic pitch
/// axis, for the hi-hat a history of block peaks, and for both the hits detected since it opened. It is the only
/// reader of the engine's tap and allocates nothing after it is built. Message thread.
class RangeAnalysis {
public:
    static constexpr int columns = 1024;
    static constexpr int imageRows = 512;
    static constexpr int keptHits = 256;

    struct SeenHit {
        double column = 0.0;
        float value = -1.0f;
        int rangeIndex = -1;
        float strength = 0.0f;
        double timeSeen = 0.0;
    };

    /// What the last paint showed, to tell whether the next one would differ.
    struct Painted {
        midi::NoteMap map;
        tomranges::Song song;
        double lo = 0.0, hi = 1.0;
        int dragMode = 0;
        bool toggle = false;
        std::int64_t column = 0;
        bool signal = false, hits = false, pulse = false;
    };

    /// Toms or the hi-hat, at the rate of the tap's audio.
    RangeAnalysis(bool toms, double sampleRate);
    ~RangeAnalysis();

    /// Skips what the tap holds already; from then on the engine writes to it.
    void attach(ClassVizTap*);
    void detach();
    bool attached() const noexcept { return tap != nullptr; }

    /// Takes the tap's audio and hits, at the time of the ticker step in seconds.
    void drain(double nowSeconds);

    /// Whether the plot must be painted again; stores what it will show when it must.
    bool needsRepaint(const Painted& now, float timeAreaWidth, float timeAreaRight);

    const juce::Image& spectrogram() const noexcept { return image; }
    const std::array<float, columns>& levels() const noexcept { return levelRing; }
    std::int64_t columnCount() const noexcept { return columnCounter; }
    int hitCount() const noexcept { return storedHits; }
    /// Oldest first.
    const SeenHit& hit(int index) const noexcept;
    double now() const noexcept { return nowSeconds; }

    /// The newest columns that fit `width` pixels.
    std::int64_t visibleColumns(float width) const noexcept;

private:
    void process();
    void tomColumn(const float* window);
    void hatColumn(const float* window);

    bool toms;
    double rate;
    int window, hop;
    ClassVizTap* tap = nullptr;
    dsp::Fft fft;
    std::vector<float> hann;
    std::vector<float> magnitudes;
    std::vector<float> input;
    int filled = 0;
    juce::Image image;
    std::array<float, columns> levelRing{};
    std::int64_t columnCounter = 0;
    std::int64_t lastSignalColumn = -1;
    std::int64_t attachPosition = 0;
    double nowSeconds = 0.0;
    std::array<SeenHit, keptHits> hitRing{};
    int nextHit = 0, storedHits = 0;
    std::optional<Painted> painted;
};

} // namespace bt6::ui::midiview
