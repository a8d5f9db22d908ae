#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <vector>

// The pitch of a tom hit, on a grid of 2 Hz from 68 to 320 Hz. Any thread; nothing allocates but
// `TomPitchTables::prepare`.

namespace bt6::dsp {

/// What a measurement at one rate would otherwise work out on every call: the filters' coefficients, and the Hann
/// windows of the stretches of the lengths that a caller measures and of their later parts that refine the pitch.
/// A measurement with tables gives the same bits as one without. One thread at a time.
class TomPitchTables {
public:
    /// Not the audio thread. Windows for stretches of each of `lengths` samples, and room for the windows of one more
    /// length of up to `spareLength` samples.
    void prepare(double sampleRate, std::span<const int> lengths, int spareLength);

    /// 0 before `prepare`: tables of no rate, which no measurement uses.
    double rate() const noexcept { return tableRate; }

    /// 2 cos(2 pi f / rate) of the bin's frequency f, for the bins from `firstCoefficientBin` to 130.
    double coefficient(int bin) const noexcept
    {
        return coefficients[static_cast<std::size_t>(bin - firstCoefficientBin)];
    }
    static constexpr int firstCoefficientBin = -4;

    /// The weights of the first pass over a stretch of `length` samples, and of the refinement over a later part of
    /// `length` samples. A length that `prepare` was not given has its weights made in the room kept for one, in
    /// place of the last made there, so that the measurements of that length that follow share them; empty where
    /// the room is too small. Nothing allocates.
    std::span<const float> window(int length) noexcept;
    std::span<const double> refinementWindow(int length) noexcept;

private:
    template <typename T>
    struct Window {
        int length = 0;
        std::vector<T> weights;
    };

    template <typename T>
    static std::span<const T> find(std::vector<Window<T>>& made, Window<T>& spare, int length) noexcept;

    double tableRate = 0.0;
    std::vector<double> coefficients;
    std::vector<Window<float>> firstWindows;
    std::vector<Window<double>> refinementWindows;
    Window<float> spareFirst;
    Window<double> spareRefinement;
};

/// Samples between a hit and the start of the stretch that is measured: 12 ms, to leave out the stick.
int tomPitchDelay(double rate) noexcept;

/// Samples in half a period of the lowest pitch measured: a tom's ring peaks at least once in each such stretch.
int tomRingStretch(double rate) noexcept;

/// The pitch in Hz of the hit at `position`, measured over `length` samples (at least 256) after the delay.
/// 0 when there is no clear pitch or too little audio. Up to `length` samples before `position`, where given, tell
/// what still rings from drums struck earlier, so that their ring is not taken for the hit's pitch.
float measureTomPitch(std::span<const float> samples, std::int64_t position, double rate, int length) noexcept;

/// The same with tables made ahead; tables of another rate are not used.
float measureTomPitch(std::span<const float> samples, std::int64_t position, double rate, int length,
                      TomPitchTables& tables) noexcept;

struct TomPitchOutside {
    float pitch = 0.0f;
    float inBandPower = 0.0f;
    float outPeakPower = 0.0f;
};

/// The same, but deaf to the band from `lowHz` to `highHz`, where another drum rings.
TomPitchOutside measureTomPitchOutside(std::span<const float> samples, std::int64_t position, double rate, int length,
                                       float lowHz, float highHz) noexcept;
TomPitchOutside measureTomPitchOutside(std::span<const float> samples, std::int64_t position, double rate, int length,
                                       float lowHz, float highHz, TomPitchTables& tables) noexcept;

/// Notices when a tom lane keeps measuring the pitch of a companion drum (the kick) instead of its own.
class TomPitchHistory {
public:
    /// Adds one hit to the last sixteen; 0 stands for no clear pitch. Call `update` afterwards.
    void add(float pitch, float companionPitch) noexcept;

    void update() noexcept;

    /// The pitch that at least half of the hits share with their companion; 0 when there is none.
    float agreed() const noexcept { return agreedHz; }

private:
    struct Entry {
        float pitch = 0.0f;
        float companion = 0.0f;
    };
    static constexpr int capacity = 16;

    static std::span<Entry> largestCluster(std::span<Entry> sorted) noexcept;

    std::array<Entry, capacity> entries{};
    int count = 0;
    int writeIndex = 0;
    float agreedHz = 0.0f;
};

} // namespace bt6::dsp
