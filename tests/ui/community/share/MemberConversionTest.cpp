/*
 * Checks how a member's audio file is decoded and then written as a QUB with one sample. The
 * inputs are built here: sound WAVs, files from JUCE's writers, and WAVs whose headers claim more
 * than they hold. readMemberAudio() turns each into WavData or an error, and the last test passes
 * that same function to convertMember() as its decoder. Log lines are checked as well, because the
 * error message alone does not tell one refusal from another.
 */
#include "ui/community/share/MemberConversion.h"

#include "core/log/Log.h"
#include "drums/Sets.h"
#include "format/Qub6File.h"
#include "support/PrivateHome.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <gmock/gmock.h>

#include <cmath>
#include <cstring>
#include <filesystem>

namespace bt6::ui::community {
namespace {

using test::scratchPath;

// Interleaved samples, frames times channels in all. Adding c shifts each channel's phase by one
// radian, so swapped or mixed channels would show up in a comparison.
std::vector<float> hit(int frames, int channels)
{
    std::vector<float> out;
    for (int f = 0; f < frames; ++f)
        for (int c = 0; c < channels; ++c)
            out.push_back(0.5f * std::exp(-f / 2000.0f) * std::sin(0.05f * f + c));
    return out;
}

/// The audio's integers, left-justified as JUCE's writers take them.
std::string writeWith(juce::AudioFormat&& format, const std::string& name, const lib::WavData& audio)
{
    const std::string path = scratchPath(name);
    const int width = audio.bitsPerSample / 8;
    std::vector<std::vector<int>> channels(static_cast<std::size_t>(audio.channels));
    // k counts single samples, so k modulo the channel count undoes the interleaving: in stereo 0,
    // 2, 4 go left and 1, 3, 5 right.
    for (std::size_t at = 0, k = 0; at < audio.bytes.size(); at += static_cast<std::size_t>(width), ++k) {
        int value = 0;
        // Fills the top bytes of a little-endian int and leaves the low ones 0. The 24-bit bytes
        // 56 34 12 land at offset 1 and give 0x12345600, which keeps the sign in the top bit.
        std::memcpy(reinterpret_cast<char*>(&value) + 4 - width, &audio.bytes[at], static_cast<std::size_t>(width));
        channels[k % channels.size()].push_back(value);
    }
    std::vector<const int*> pointers;
    for (const auto& c : channels)
        pointers.push_back(c.data());
    // JUCE's writer reads the channel list up to a null pointer.
    pointers.push_back(nullptr);
    // The writer owns the stream and finishes the file when it is destroyed on return, so the path
    // is ready to read once the caller has it.
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(new juce::FileOutputStream(juce::File(path)), audio.sampleRate,
                               static_cast<unsigned>(audio.channels), audio.bitsPerSample, {}, 0));
    writer->write(pointers.data(), static_cast<int>(audio.frames));
    return path;
}

std::string writeAiff(const std::string& name, const lib::WavData& audio)
{
    return writeWith(juce::AiffAudioFormat(), name, audio);
}

/// A plain WAV header that claims what it is told, followed by `payload`.
fmt::Bytes wavClaiming(std::uint16_t channels, std::uint32_t rate, std::uint16_t bits, std::uint32_t dataBytes,
                       fmt::ByteSpan payload)
{
    fmt::Bytes file;
    fmt::putText(file, "RIFF");
    // Unsigned 32-bit sum that may wrap: a claim of 0xFFFFFFFF gives 35. The claim goes into the
    // header unchecked, as the payload's real size plays no part in it.
    fmt::putU32LE(file, 36 + dataBytes);
    fmt::putText(file, "WAVEfmt ");
    fmt::putU32LE(file, 16);
    fmt::putU16LE(file, 1);
    fmt::putU16LE(file, channels);
    fmt::putU32LE(file, rate);
    fmt::putU32LE(file, rate * channels * (bits / 8u));
    // Cut to 16 bits: 65535 channels of 2 bytes make 131070, stored as 65534.
    fmt::putU16LE(file, static_cast<std::uint16_t>(channels * (bits / 8u)));
    fmt::putU16LE(file, bits);
    fmt::putText(file, "data");
    fmt::putU32LE(file, dataBytes);
    fmt::putBytes(file, payload);
    return file;
}

std::string fileOf(const std::string& name, fmt::ByteSpan bytes)
{
    const std::string path = scratchPath(name);
    juce::File(path).replaceWithData(bytes.data(), bytes.size());
    return path;
}

/// Every line that the log writes while it lives.
class LogLines {
public:
    LogLines()
    {
        log::setLineObserver([this](std::string_view line) { text += std::string(line) + "\n"; });
    }
    // The observer holds a pointer to this object, so it has to be removed before text goes away.
    ~LogLines() { log::setLineObserver({}); }

    std::string text;
};

TEST(MemberConversion, DecodesWavAsStoredAndOthersThroughTheReaders)
{
    test::PrivateHome home;
    const auto stereo = lib::WavData::fromFloat(hit(4410, 2), 2, 48000, 24);
    auto wav = readMemberAudio(drums::writeWav(scratchPath("a.wav"), stereo));
    ASSERT_TRUE(wav) << wav.error().message;
    EXPECT_EQ(*wav, stereo);

    // Six channels go in and two come out, with the frame count and bit depth kept: 1000 frames of
    // 2 channels at 2 bytes are 4000 bytes.
    auto six = readMemberAudio(writeAiff("six.aif", lib::WavData::fromFloat(hit(1000, 6), 6, 44100, 16)));
    ASSERT_TRUE(six) << six.error().message;
    EXPECT_EQ(six->channels, 2);
    EXPECT_EQ(six->bitsPerSample, 16);
    EXPECT_EQ(six->frames, 1000u);
    EXPECT_EQ(six->bytes.size(), 1000u * 2 * 2);

    // AIFF stores the highest byte first, so equality with the source proves that the bytes were
    // turned round and that no precision was lost on the way.
    const auto direct = lib::WavData::fromFloat(hit(500, 1), 1, 44100, 24);
    const auto fromAiff = readMemberAudio(writeAiff("mono.aif", direct));
    ASSERT_TRUE(fromAiff);
    EXPECT_EQ(*fromAiff, direct); // exact, lowest byte first

    std::filesystem::create_directories(scratchPath("d"));
    juce::File(scratchPath("junk.wav")).replaceWithText("not audio at all");
    const auto junk = readMemberAudio(scratchPath("junk.wav"));
    ASSERT_FALSE(junk);
    EXPECT_EQ(junk.error().message, "unreadable audio");
}

// Each of these once hung the share's listing, read gigabytes or shared silence that the file does not hold.
TEST(MemberConversion, ReadsOnlyWhatAHostileFileHoldsAndSaysWhy)
{
    test::PrivateHome home;
    const auto stereo24 = lib::WavData::fromFloat(hit(1000, 2), 2, 48000, 24);
    const std::string halfFlac =
        writeWith(juce::FlacAudioFormat(), "half.flac", lib::WavData::fromFloat(hit(40000, 2), 2, 44100, 16));
    // The FLAC header still claims 40000 frames while about half of the data is gone, so the
    // reader has to find out for itself where the audio ends.
    std::filesystem::resize_file(halfFlac, std::filesystem::file_size(halfFlac) / 2);

    struct Case {
        std::string path;
        std::uint64_t leastFrames, mostFrames; // 0 and 0: refused
        std::string notice;
    };
    // The claimed 715827882 frames are 0xFFFFFFFF divided by 6, the bytes in a 24-bit stereo
    // frame, rounded down. The payload is 6000 bytes, so just 1000 frames can be read.
    const Case cases[]{
        {fileOf("wide.wav", wavClaiming(65535, 48000, 16, 0xFFFFFFFF, fmt::Bytes(9000))), 0, 0,
         "channels of 16 bits are too wide to read"},
        {fileOf("gigahertz.wav", wavClaiming(2, 1000000000, 16, 700000000, fmt::Bytes(4000))), 0, 0,
         "1000000000 Hz; only 8 kHz to 384 kHz"},
        {fileOf("one hertz.wav", wavClaiming(1, 1, 16, 2000, fmt::Bytes(2000))), 0, 0, "(1 Hz; only"},
        {fileOf("claims more.wav", wavClaiming(2, 48000, 24, 0xFFFFFFFF, stereo24.bytes)), 1000, 1000,
         "holds 1000 of the 715827882 frames its header claims"},
        {halfFlac, 1, 20000, "frames its header claims"},
    };
    for (const auto& [path, leastFrames, mostFrames, notice] : cases) {
        // A new collector for each case, so a notice from an earlier file can't satisfy the check
        // for this one.
        LogLines lines;
        const auto audio = readMemberAudio(path);
        if (mostFrames == 0) {
            ASSERT_FALSE(audio) << path;
            EXPECT_EQ(audio.error().message, "unreadable audio");
        } else {
            ASSERT_TRUE(audio) << path << ": " << audio.error().message;
            EXPECT_GE(audio->frames, leastFrames) << path;
            EXPECT_LE(audio->frames, mostFrames) << path;
            // The factor 2 is the channel count; both files that are accepted are stereo.
            EXPECT_EQ(audio->bytes.size(), audio->frames * 2 * (audio->bitsPerSample / 8)) << path;
        }
        // Files that are cut short but accepted must leave a notice too, not only the refused
        // ones.
        EXPECT_THAT(lines.text, testing::AllOf(testing::HasSubstr(path), testing::HasSubstr(notice)));
    }
    // What the cut WAV holds comes back as it is stored.
    EXPECT_EQ(readMemberAudio(cases[3].path)->bytes, stereo24.bytes);
}

TEST(MemberConversion, WritesOneSampleNamedAfterTheMember)
{
    test::PrivateHome home;
    const std::string source =
        drums::writeWav(scratchPath("Kick 2.wav"), lib::WavData::fromFloat(hit(8000, 1), 1, 44100, 16));
    const std::string staging = scratchPath("up") + "/Folder";
    std::filesystem::create_directories(staging);
    // Leftovers under both spellings of the stem. The colon becomes a dash in the output name, so
    // the second one sits exactly where the new file goes and has to be replaced.
    juce::File(staging + "/member-3-a:b.qub").replaceWithText("stale");
    juce::File(staging + "/member-3-a-b.qub").replaceWithText("stale");

    const auto done = convertMember(source, "Kick 2", "kick", staging, "member-3-a:b", readMemberAudio, true, {});
    ASSERT_TRUE(done.error.empty()) << done.error;
    EXPECT_EQ(done.path, staging + "/member-3-a-b.qub");
    // Opening the result shows that it is a whole QUB and not the old text "stale".
    auto file = fmt::Qub6File::open(done.path);
    ASSERT_TRUE(file) << file.error().message;
    ASSERT_EQ(file->model().samples.size(), 1u);
    EXPECT_EQ(file->model().samples[0].name, "Kick 2");
    EXPECT_FALSE(std::filesystem::exists(done.path + ".bt6tmp"));

    // A source that can't be read gives an empty path and a reason, so a caller can tell failure
    // by either.
    const auto failed =
        convertMember(scratchPath("missing.wav"), "x", "kick", staging, "member-4-1", readMemberAudio, false, {});
    EXPECT_TRUE(failed.path.empty());
    EXPECT_FALSE(failed.error.empty());
    // An empty staging folder and an empty decoder are turned down with one message, although the
    // source itself is readable.
    EXPECT_EQ(convertMember(source, "x", "kick", "", "s", readMemberAudio, false, {}).error,
              "no decoder or staging folder");
    EXPECT_EQ(convertMember(source, "x", "kick", staging, "s", {}, false, {}).error, "no decoder or staging folder");
}

} // namespace
} // namespace bt6::ui::community
