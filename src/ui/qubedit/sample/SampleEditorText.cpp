/*
 * Turns the sample editor's numbers into the text it shows, and turns typed text back into a
 * number. Nothing here keeps state: each function builds its result from its arguments alone.
 * Numbers are all formatted through one fixed-decimal helper, and levels get their sign separately
 * so that they show a true minus sign rather than a hyphen. The text is UTF-8, with the non-ASCII
 * characters spelled out as bytes.
 */
#include "ui/qubedit/sample/SampleEditorText.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace bt6::ui::qubedit {
namespace {

constexpr const char* minus = "\xE2\x88\x92";     // U+2212
constexpr const char* separator = "  \xC2\xB7  "; // two spaces, a middle dot, two spaces

std::string fixed(double value, int decimals)
{
    // to_chars ignores the locale, so the decimal mark is always a point; it writes no terminator,
    // hence the explicit end pointer.
    char text[64];
    const auto written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    return {text, written.ptr};
}

double rateOf(std::int32_t sampleRate)
{
    // Keeps the divisor in ms() at 1 or more, so a zero or negative rate cannot divide by zero.
    return sampleRate < 2 ? 1.0 : sampleRate;
}

} // namespace

std::string SampleEditorText::ms(double frames, std::int32_t sampleRate)
{
    // 441 frames at 44100 Hz give "10.0 ms".
    return fixed(frames * 1000.0 / rateOf(sampleRate), 1) + " ms";
}

std::string SampleEditorText::db(double level)
{
    // Silence has no finite logarithm, so levels up to 1e-9 (-180 dB) read as minus infinity.
    if (level <= 1e-9)
        return std::string(minus) + "\xE2\x88\x9E dB";
    const double value = 20.0 * std::log10(level);
    // The sign is chosen before rounding: 0.5 gives −6.0 dB, 1.0 gives +0.0 dB.
    return (value < 0.0 ? std::string(minus) : std::string("+")) + fixed(std::fabs(value), 1) + " dB";
}

std::string SampleEditorText::formatLine(std::int32_t sampleRate, std::int32_t bits, std::int32_t channels,
                                         std::int64_t frames, const std::string& bandName)
{
    // Whole kilohertz drop the decimal: 48000 gives "48 kHz", 44100 gives "44.1 kHz".
    std::string line = fixed(sampleRate / 1000.0, sampleRate % 1000 == 0 ? 0 : 1) + " kHz" + separator +
                       std::to_string(bits) + "-bit" + separator;
    line += channels == 1 ? "mono" : channels == 2 ? "stereo" : std::to_string(channels) + " ch";
    const double lengthMs = sampleRate > 0 ? static_cast<double>(frames) / sampleRate * 1000.0 : 0.0;
    line += separator + fixed(lengthMs, 1) + " ms";
    if (!bandName.empty())
        line += separator + bandName;
    return line;
}

bool SampleEditorText::clips(const Measurement& measured, double gain)
{
    // A peak of exactly full scale does not count: 0.5 at gain 2.0 passes, anything above 1.0
    // clips.
    return measured.peak * gain > 1.0;
}

std::string SampleEditorText::statisticsLine(const SampleEditState& state, std::int32_t sampleRate,
                                             const Measurement& measured, double gain)
{
    // `end` is exclusive, so the difference is the frame count.
    const std::int64_t length = state.end - state.start;
    std::string line = "START " + ms(static_cast<double>(state.start), sampleRate) + "   END " +
                       ms(static_cast<double>(state.end), sampleRate) + "   LENGTH " +
                       ms(static_cast<double>(length), sampleRate) + " (" + std::to_string(length) + " smp)" +
                       "   PEAK " + db(measured.peak * gain) + "   RMS " + db(measured.rms * gain);
    if (clips(measured, gain))
        line += "   CLIPS";
    std::vector<std::string> tags;
    if (state.reverse != 0)
        tags.emplace_back("REVERSED");
    if (state.removeDc != 0)
        tags.emplace_back("DC REMOVED");
    if (state.channelMode == static_cast<std::uint8_t>(ChannelMode::Swapped))
        tags.emplace_back("L/R SWAPPED");
    if (state.channelMode == static_cast<std::uint8_t>(ChannelMode::Mono))
        tags.emplace_back("MONO");
    // Three spaces set the first tag apart from the readouts; middle dots join the rest.
    for (std::size_t i = 0; i < tags.size(); ++i)
        line += (i == 0 ? "   " : " \xC2\xB7 ") + tags[i];
    return line;
}

std::string SampleEditorText::fadeField(double fadeMs)
{
    return fixed(fadeMs, 1) + " ms";
}

std::string SampleEditorText::gainField(double gainDb)
{
    return (gainDb < 0.0 ? std::string(minus) : std::string("+")) + fixed(std::fabs(gainDb), 1) + " dB";
}

std::string SampleEditorText::thresholdField(double thresholdDb)
{
    // Unlike the gain field, a positive value gets no plus.
    return (thresholdDb < 0.0 ? std::string(minus) : std::string()) + fixed(std::fabs(thresholdDb), 0) + " dB";
}

double SampleEditorText::typedNumber(const std::string& text, const std::string& allowed)
{
    // Units and spaces must go first, because from_chars stops at the first character it cannot
    // use; with digits and a point allowed, "12.5 ms" leaves "12.5".
    std::string kept;
    for (const char ch : text)
        if (allowed.find(ch) != std::string::npos)
            kept += ch;
    double value = 0.0;
    // When nothing parses, `value` is left untouched, so empty or unusable input returns 0.
    std::from_chars(kept.data(), kept.data() + kept.size(), value);
    return value;
}

} // namespace bt6::ui::qubedit
