/*
 * Turns the audio and hits of an engine tap into columns for a scrolling plot, and decides when
 * that plot must be painted again. attach() empties the tap and notes its position; drain() then
 * moves samples into a buffer that process() cuts into windows, one column each, and files the
 * hits in a ring on the same column scale. Columns land in an image or a level ring at
 * `columnCounter % columns`, so the newest overwrites the oldest. needsRepaint() compares the
 * state reached with the last one it answered true for.
 */
#include "ui/midiview/ranges/RangeAnalysis.h"

#include "engine/bank/ClassVizTap.h"
#include "ui/widgets/theme/Theme.h"

#include <cmath>

namespace bt6::ui::midiview {
namespace {

// Each tom window shares 3072 of its 4096 samples with the next, while hat blocks lie end to end.
constexpr int tomWindow = 4096, tomHop = 1024, hatWindow = 512;
constexpr int inputCapacity = 12288;
constexpr std::size_t passSamples = 2048;
constexpr float topHz = 340.0f, bottomHz = 60.0f;
constexpr float pitchSpan = topHz / bottomHz;
constexpr float leastPeak = 0.0001f;
constexpr double pulseSeconds = 0.45;

} // namespace

RangeAnalysis::RangeAnalysis(bool isToms, double sampleRate)
    : toms(isToms), rate(sampleRate), window(isToms ? tomWindow : hatWindow), hop(isToms ? tomHop : hatWindow),
      input(static_cast<std::size_t>(inputCapacity)), image(juce::Image::ARGB, columns, imageRows, true)
{
    if (toms) {
        // Order 12, since 2 to the 12th is the 4096 samples of a tom window. For real input the
        // upper half of the bins mirrors the lower, hence 2049 magnitudes.
        fft.init(12);
        hann.resize(tomWindow);
        for (int i = 0; i < tomWindow; ++i)
            hann[static_cast<std::size_t>(i)] =
                0.5f - 0.5f * std::cos(2.0f * juce::MathConstants<float>::pi * i / (tomWindow - 1));
        magnitudes.resize(tomWindow / 2 + 1);
    }
    for (auto& seen : hitRing)
        seen = {0.0, -1.0f, -1, 0.0f, 0.0};
}

RangeAnalysis::~RangeAnalysis()
{
    detach();
}

void RangeAnalysis::attach(ClassVizTap* engineTap)
{
    detach();
    if (engineTap == nullptr)
        return;
    tap = engineTap;
    tap->attached.store(true, std::memory_order_release);
    tap->audio.clear();
    while (tap->hits.pop()) {}
    // Read last: a hit that arrives after the queue was emptied but lies before this position is
    // dropped in drain().
    attachPosition = tap->position.load(std::memory_order_acquire);
}

void RangeAnalysis::detach()
{
    if (tap != nullptr)
        tap->attached.store(false, std::memory_order_release);
    tap = nullptr;
}

void RangeAnalysis::drain(double now)
{
    nowSeconds = now;
    if (tap == nullptr)
        return;

    for (;;) {
        std::size_t taken = 0;
        while (taken < passSamples) {
            const auto sample = tap->audio.pop();
            if (!sample)
                break;
            // process() leaves less than one window behind, so a full buffer regains room: for
            // toms, 12288 samples make 9 columns and 3072 remain.
            if (filled == inputCapacity)
                process();
            input[static_cast<std::size_t>(filled++)] = *sample;
            ++taken;
        }
        process();
        if (taken == 0)
            break;
    }

    while (const auto record = tap->hits.pop()) {
        if (record->position < attachPosition)
            continue;
        // The place in columns since attach(), with its fraction: 2560 samples at the tom hop of
        // 1024 give 2.5.
        hitRing[static_cast<std::size_t>(nextHit)] = {static_cast<double>(record->position - attachPosition) / hop,
                                                      record->value, record->rangeIndex, record->strength, now};
        nextHit = (nextHit + 1) % keptHits;
        storedHits = std::min(storedHits + 1, keptHits);
    }
}

void RangeAnalysis::process()
{
    int start = 0;
    for (; start + window <= filled; start += hop) {
        if (toms)
            tomColumn(&input[static_cast<std::size_t>(start)]);
        else
            hatColumn(&input[static_cast<std::size_t>(start)]);
    }
    // The tail is the start of the next window, so it moves to the front. The ranges may overlap,
    // which std::copy allows in this direction.
    if (start > 0) {
        std::copy(input.begin() + start, input.begin() + filled, input.begin());
        filled -= start;
    }
}

void RangeAnalysis::tomColumn(const float* samples)
{
    auto time = fft.timeBuffer();
    for (int i = 0; i < tomWindow; ++i)
        time[static_cast<std::size_t>(i)] = samples[i] * hann[static_cast<std::size_t>(i)];
    fft.forwardInPlace();
    const auto bins = fft.frequencyBuffer();
    for (std::size_t i = 0; i < magnitudes.size(); ++i)
        magnitudes[i] = std::abs(bins[i]);

    // The floor of 8000 keeps the bin width above zero when the rate is 0. At 44100 a bin is about
    // 10.8 Hz wide, so 340 Hz falls at 31.6, between bins 31 and 32.
    const double binWidth = std::max(rate, 8000.0) / tomWindow;
    const auto cold = themeColour(ThemeColour::accent), hot = themeColour(ThemeColour::textStrong);
    const int x = static_cast<int>(columnCounter % columns);
    bool any = false;
    juce::Image::BitmapData pixels(image, juce::Image::BitmapData::writeOnly);
    for (int r = 0; r < imageRows; ++r) {
        const float f = bottomHz * std::pow(pitchSpan, 1.0f - static_cast<float>(r) / (imageRows - 1));
        const double p = f / binWidth;
        const int i = std::clamp(static_cast<int>(p), 0, 2047);
        const float fraction = static_cast<float>(std::clamp(p - i, 0.0, 1.0));
        const float m = (magnitudes[static_cast<std::size_t>(i)] * (1.0f - fraction) +
                         magnitudes[static_cast<std::size_t>(std::min(i + 1, 2047))] * fraction) /
                        2048.0f;
        // Runs from 0 at -78 dB to 1 at -6 dB. The hot colour starts to mix in at 0.72, about -26
        // dB.
        const float level = std::clamp((20.0f * std::log10(std::max(m, 1e-9f)) + 78.0f) / 72.0f, 0.0f, 1.0f);
        const float heat = std::clamp((level - 0.72f) * 3.0f, 0.0f, 1.0f);
        const float alpha = level <= 0.0f ? 0.0f : level >= 1.0f ? 1.0f : std::pow(level, 0.8f);
        const auto alphaByte = static_cast<std::uint8_t>(std::lround(alpha * 255.0f));
        any = any || alphaByte > 0;
        // Transparent rows are written too, as the column still holds the pixels of 1024 columns
        // ago.
        pixels.setPixelColour(x, r, cold.interpolatedWith(hot, heat).withAlpha(alphaByte));
    }
    if (any)
        lastSignalColumn = columnCounter;
    ++columnCounter;
}

void RangeAnalysis::hatColumn(const float* samples)
{
    float peak = 0.0f;
    for (int i = 0; i < hatWindow; ++i)
        peak = std::max(peak, std::abs(samples[i]));
    levelRing[static_cast<std::size_t>(columnCounter % columns)] = peak;
    if (peak > leastPeak)
        lastSignalColumn = columnCounter;
    ++columnCounter;
}

const RangeAnalysis::SeenHit& RangeAnalysis::hit(int index) const noexcept
{
    // Until the ring is full the oldest hit is in slot 0, afterwards in the slot written next:
    // after 300 hits, hit(0) is slot 44.
    const int oldest = storedHits < keptHits ? 0 : nextHit;
    return hitRing[static_cast<std::size_t>((oldest + index) % keptHits)];
}

std::int64_t RangeAnalysis::visibleColumns(float width) const noexcept
{
    return std::min<std::int64_t>({static_cast<std::int64_t>(std::ceil(width)), columnCounter, columns});
}

bool RangeAnalysis::needsRepaint(const Painted& wanted, float timeAreaWidth, float timeAreaRight)
{
    auto now = wanted;
    now.column = columnCounter;
    now.signal = lastSignalColumn >= 0 && lastSignalColumn >= columnCounter - visibleColumns(timeAreaWidth);
    now.hits = false;
    now.pulse = false;
    for (int i = 0; i < storedHits; ++i) {
        const auto& seen = hit(i);
        // One pixel per column, with the newest at the right edge; hits up to 8 pixels outside
        // still count.
        const double x = timeAreaRight - (static_cast<double>(columnCounter) - seen.column);
        if (x < timeAreaRight - timeAreaWidth - 8.0 || x > timeAreaRight + 8.0)
            continue;
        now.hits = true;
        const double age = nowSeconds - seen.timeSeen;
        now.pulse = now.pulse || (age >= 0.0 && age < pulseSeconds);
    }

    bool repaint = !painted.has_value();
    if (!repaint) {
        const auto& last = *painted;
        const auto sameSong = [](const tomranges::Song& a, const tomranges::Song& b) {
            return a.hitPitches == b.hitPitches && a.hitPlaces == b.hitPlaces && a.mapActive == b.mapActive &&
                   a.liveInput == b.liveInput && a.fitFound == b.fitFound && a.toms.count == b.toms.count &&
                   a.toms.splitsHz == b.toms.splitsHz;
        };
        // The `last` flags give one more paint after a pulse has ended or the signal and hits have
        // scrolled out, so that no stale picture stays.
        repaint = !(last.map == now.map) || !sameSong(last.song, now.song) || last.lo != now.lo ||
                  last.hi != now.hi || last.dragMode != now.dragMode || last.toggle != now.toggle || now.pulse ||
                  last.pulse || (now.column != last.column && (now.signal || now.hits || last.signal || last.hits));
    }
    // Stored only with a repaint, so small changes are measured against what was painted and not
    // against the previous call.
    if (repaint)
        painted = now;
    return repaint;
}

} // namespace bt6::ui::midiview
