#pragma once

#include "ui/qubedit/sample/SampleEditRendering.h"

#include <string>

// The sample editor's readouts, as UTF-8.
namespace bt6::ui::qubedit {

struct SampleEditorText {

    /// Frames as milliseconds with one decimal: "12.5 ms".
    static std::string ms(double frames, std::int32_t sampleRate);

    /// A linear level in dB with its sign and one decimal, "−∞ dB" at or below 1e-9: "+0.0 dB", "−6.0 dB".
    static std::string db(double level);

    /// The rate, depth, channels, length and band of the sample, written once when the editor opens.
    static std::string formatLine(std::int32_t sampleRate, std::int32_t bits, std::int32_t channels,
                                  std::int64_t frames, const std::string& bandName);

    /// Start, end, length, peak and RMS after gain, then CLIPS and the processing tags.
    static std::string statisticsLine(const SampleEditState& state, std::int32_t sampleRate,
                                      const Measurement& measured, double gain);

    /// Whether the statistics line shows CLIPS.
    static bool clips(const Measurement& measured, double gain);

    static std::string fadeField(double fadeMs);
    static std::string gainField(double gainDb);
    static std::string thresholdField(double thresholdDb);

    /// Keeps the characters of `allowed` and reads the rest as a number; nothing reads as 0.
    static double typedNumber(const std::string& text, const std::string& allowed);
};

} // namespace bt6::ui::qubedit
