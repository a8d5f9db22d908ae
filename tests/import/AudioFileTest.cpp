/*
 * Exercises reading audio files from disk: exact round trips through lossless formats, lossy
 * decoding, files cut short and the messages for files that are refused. The helpers write encoded
 * audio or hand-built bytes to scratch files, damage them where needed and return the path, so
 * that their calls can be nested. For FLAC and MP3 files cut short, core::openAudioFile settles
 * for the frames that are there, while core::readAudioFile fails. The last test patches single
 * fields of a valid WAV file and walks its chunks with lib::scanWavChunks.
 */
#include "drums/Sets.h"
#include "import/AudioFileReader.h"
#include "import/WavChunks.h"
#include "platform/FileReplace.h"
#include "platform/Files.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/Signals.h"

#include <gmock/gmock.h>
#include <juce_audio_formats/juce_audio_formats.h>

namespace bt6::test {
namespace {

using lib::WavData;
using testing::EndsWith;
using testing::HasSubstr;
using namespace std::string_view_literals;

// The 20000 values are interleaved for two channels, which makes 10000 frames; the test of the
// shortened FLAC file counts on that number.
WavData stereoNoise(int bits)
{
    return WavData::fromFloat(noise(20000, 1, 1.0f), 2, 48000, bits);
}

std::string encodeWith(juce::AudioFormat&& format, const WavData& audio)
{
    // The bit depth and the format's own extension are part of the name, so the 16-bit and 24-bit
    // files of one test stay apart.
    const std::string path =
        scratchPath("hit" + std::to_string(audio.bitsPerSample) + format.getFileExtensions()[0].toStdString());
    std::vector<int> left, right;
    const int width = audio.bitsPerSample / 8;
    // JUCE's writer takes integer samples that fill an int from the top. Copying the bytes to the
    // high end does that on a little-endian machine and keeps the sign: the 16-bit value 0x1234
    // becomes 0x12340000. Values alternate between the channels, so it is the left one's turn
    // whenever both lists are equally long.
    for (std::size_t at = 0; at < audio.bytes.size(); at += width) {
        int value = 0;
        std::memcpy(reinterpret_cast<char*>(&value) + 4 - width, &audio.bytes[at], width);
        (left.size() == right.size() ? left : right).push_back(value);
    }
    // The null pointer ends the list of channels for JUCE.
    const int* channels[]{left.data(), right.data(), nullptr};
    // The writer owns the stream and completes the file when it is destroyed, which happens before
    // the caller gets to open the path.
    const std::unique_ptr<juce::AudioFormatWriter> writer(format.createWriterFor(
        new juce::FileOutputStream(juce::File(path)), audio.sampleRate, 2, audio.bitsPerSample, {}, 5));
    writer->write(channels, static_cast<int>(left.size()));
    return path;
}

std::string fileOf(const std::string& name, fmt::ByteSpan bytes)
{
    fs::replaceContent(scratchPath(name), bytes);
    return scratchPath(name);
}

/// Appends a chunk that claims `claimedBytes` and holds only its first eight, as the WAV's RIFF size counts it.
std::string withShortChunk(const std::string& path, std::string_view id, std::uint32_t claimedBytes)
{
    fmt::Bytes bytes;
    EXPECT_TRUE(fs::readWholeFile(path, bytes));
    fmt::putBytes(bytes, fmt::asBytes(id));
    fmt::putU32LE(bytes, claimedBytes);
    // The eight bytes of content are zeros, whatever the chunk claims.
    bytes.resize(bytes.size() + 8);
    // A RIFF size leaves out the first eight bytes, which are the id and the size field itself.
    // Updating it at offset 4 keeps the outer size right, so the new chunk's claim is the one
    // thing that can be wrong.
    const auto riffBytes = static_cast<std::uint32_t>(bytes.size() - 8);
    std::memcpy(&bytes[4], &riffBytes, sizeof riffBytes);
    fs::replaceContent(path, bytes);
    return path;
}

// The header survives in the first half and goes on claiming the full length.
std::string cutInHalf(const std::string& path)
{
    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2);
    return path;
}

TEST(AudioFile, LosslessFormatsComeBackExact)
{
    // The first file is a WAV with an .aif name, so the format has to be found from the content
    // and not from the extension.
    for (const int bits : {16, 24}) {
        const WavData audio = stereoNoise(bits);
        for (const std::string& path :
             {drums::writeWav(scratchPath("wav named.aif"), audio), encodeWith(juce::AiffAudioFormat(), audio),
              encodeWith(juce::FlacAudioFormat(), audio)})
            EXPECT_TRUE(valueOf(core::readAudioFile(path)) == audio) << path;
    }
    // Values above full scale come back unclipped, but NaN and infinity become silence.
    const Signal floats{0.25f, 1.5f, NAN, -INFINITY};
    EXPECT_EQ(valueOf(core::readAudioFile(drums::writeWav(scratchPath("f.wav"), floats, 44100, 32))).toFloat(),
              (Signal{0.25f, 1.5f, 0.0f, 0.0f}));
}

TEST(AudioFile, DecodesOggAndMp3)
{
    const Signal tone = sine(20000, 440.0, 44100.0, 0.5f);
    const std::string ogg =
        encodeWith(juce::OggVorbisAudioFormat(), WavData::fromFloat(stream::interleave({tone, tone}), 2, 44100, 16));
    // Lossy coding changes the samples, so the strength of the tone in the second channel is
    // compared instead.
    EXPECT_NEAR(amplitudeAt(stream::deinterleave(valueOf(core::readAudioFile(ogg)).toFloat(), 2)[1], 440.0, 44100.0),
                0.5, 0.02);

    fmt::Bytes silentFrames; // MPEG-1 layer III, 128 kbit/s, 48 kHz, mono
    for (int i = 0; i < 40; ++i) {
        // Four header bytes and 380 zeros make the 384 bytes of one frame: 144 * 128000 / 48000.
        fmt::putText(silentFrames, "\xFF\xFB\x94\xC0");
        fmt::putZeros(silentFrames, 380);
    }
    const WavData mp3 = valueOf(core::readAudioFile(fileOf("hit.mp3", silentFrames)));
    EXPECT_EQ(mp3.sampleRate, 48000);
    // One frame of 1152 samples is allowed for what a decoder adds or drops at the ends.
    EXPECT_NEAR(mp3.frames, 40 * 1152, 1152);
}

// JUCE's FLAC reader would fill the missing half with silence; the file opens at what it holds, sample for sample.
TEST(AudioFile, AFlacFileCutShortOpensAtTheLengthItHolds)
{
    const WavData whole = stereoNoise(16);
    const auto opened = valueOf(core::openAudioFile(cutInHalf(encodeWith(juce::FlacAudioFormat(), whole))));
    // The header's claim stays at 10000 frames, while the count that can be read has to fit into
    // half the bytes.
    EXPECT_EQ(opened.claimedFrames, 10000);
    ASSERT_GE(opened.frames, 1);
    ASSERT_LE(opened.frames, 5000);

    const int frames = static_cast<int>(opened.frames);
    juce::AudioBuffer<float> audio(2, frames);
    ASSERT_TRUE(opened.reader->read(&audio, 0, frames, 0, true, true));
    const auto expected = stream::deinterleave(whole.toFloat(), 2);
    // Every 97th frame is compared; a shift or a stretch of filled-in silence would show against
    // noise.
    for (int channel = 0; channel < 2; ++channel)
        for (int i = 0; i < frames; i += 97)
            ASSERT_NEAR(audio.getSample(channel, i), expected[channel][i], 1e-4) << channel << " " << i;
}

// JUCE's reader takes an MP3 file's length from its VBR tag and decodes silence for the frames that are missing.
TEST(AudioFile, AnMp3FileCutShortOpensAtTheFramesItHolds)
{
    constexpr int frames = 40, samplesPerFrame = 1152, frameBytes = 384; // MPEG-1 layer III, 128 kbit/s, 48 kHz, mono
    fmt::Bytes whole;
    fmt::putText(whole, "\xFF\xFB\x94\xC0");
    // In a mono MPEG-1 frame the tag follows 17 bytes of side information. After "Xing" come the
    // flags, where 1 says that a frame count follows, and three zero bytes of that count; the next
    // call adds its lowest byte, 40. The sv suffix keeps the zeros inside the literal.
    fmt::putZeros(whole, 17);
    fmt::putText(whole, "Xing\0\0\0\x01\0\0\0"sv);
    fmt::putU8(whole, frames); // big-endian
    whole.resize(frameBytes);
    for (int i = 0; i < frames; ++i) {
        fmt::putText(whole, "\xFF\xFB\x94\xC0");
        fmt::putZeros(whole, frameBytes - 4);
    }
    const auto opened = valueOf(core::openAudioFile(fileOf("whole.mp3", whole)));
    EXPECT_EQ(opened.frames, frames * samplesPerFrame);
    EXPECT_FALSE(opened.isCut());

    // The whole file is 41 frames of 384 bytes, 15744 in all. Half of that is 7872 bytes: the
    // tag's frame and 19.5 frames of audio, which count as 20.
    const auto half = valueOf(core::openAudioFile(fileOf("half.mp3", fmt::ByteSpan(whole).first(whole.size() / 2))));
    EXPECT_EQ(half.claimedFrames, frames * samplesPerFrame);
    EXPECT_EQ(half.frames, frames / 2 * samplesPerFrame); // the tag's frame is not audio, and a half frame counts
    EXPECT_EQ(outcomeOf(core::readAudioFile(scratchPath("half.mp3"))),
              "ReadIo: could not read: " + scratchPath("half.mp3"));

    // These 64 bytes end inside the tag's own frame, so there is no audio at all.
    const auto head = fileOf("head.mp3", fmt::ByteSpan(whole).first(64));
    EXPECT_EQ(core::openAudioFile(head).error().message, "empty audio file: " + head);
}

// JUCE's decoder reads past its band tables on intensity-stereo frames, so such a file is refused before it decodes.
TEST(AudioFile, RefusesMp3FramesWithIntensityStereo)
{
    const auto bytesOf = [](std::string_view text) { return fmt::Bytes(text.begin(), text.end()); };
    // Gives the chosen header to the last frame alone, so a check that stopped at the first frame
    // would miss it. The bytes in withinLast land 200 before the end, which is 184 into the last
    // frame and so well past its header.
    const auto frames = [](int count, std::string_view header, std::string_view withinLast = {}) {
        fmt::Bytes bytes; // MPEG-1 layer III, 128 kbit/s, 48 kHz: 384 bytes a frame
        for (int i = 0; i < count; ++i) {
            fmt::putText(bytes, i + 1 == count ? header : "\xFF\xFB\x94\x60"sv); // joint stereo, mid/side only
            fmt::putZeros(bytes, 380);
        }
        std::ranges::copy(withinLast, bytes.end() - 200);
        return bytes;
    };
    constexpr auto refused = " (intensity-stereo MP3 frames are not decoded)";
    const std::tuple<std::string, fmt::Bytes, const char*> cases[]{
        {"found by fuzzing.mp3", bytesOf("\xFF\xFB\x90\x74\0\0\0\xFF\x0E\0\x02\0\0\xFF"sv), refused},
        {"late.mp3", frames(30, "\xFF\xFB\x94\x50"), refused},
        {"mid side.mp3", frames(30, "\xFF\xFB\x94\x60"), ""},
        // The same four bytes inside a frame's data are no header that the decoder reads.
        {"inside data.mp3", frames(30, "\xFF\xFB\x94\x60", "\xFF\xFB\x94\x50"), ""},
    };
    for (const auto& [name, bytes, reason] : cases) {
        const auto path = fileOf(name, bytes);
        const auto audio = core::readAudioFile(path);
        // An empty reason marks a file that must be read.
        if (*reason != 0) {
            EXPECT_EQ(audio.error().message, "unsupported or unreadable audio file: " + path + reason);
            EXPECT_FALSE(core::openAudioFile(path)) << name;
        } else {
            EXPECT_EQ(valueOf(audio).channels, 2) << name;
        }
    }
}

TEST(AudioFile, SaysWhyAFileIsNoUse)
{
    // The number of values covers all channels together: 600 values in 6 channels are 100 frames.
    // They are silent, since these cases are about the header.
    const auto wav = [](const char* name, std::size_t values, int channels, int rate) {
        return drums::writeWav(scratchPath(name), WavData::fromFloat(Signal(values), channels, rate, 16));
    };
    constexpr const char *unsupported = "unsupported or unreadable audio file: ", *unread = "could not read: ",
                         *metadataPastTheEnd = " (a chunk of its metadata claims more bytes than the file holds)";
    // Each case holds a path, the text before it in the message and the text after it. The long
    // file has 960001 frames at 8 kHz, one more than 120 seconds; "just fits.wav" below has
    // exactly 960000 and is read.
    const std::tuple<std::string, const char*, const char*> cases[]{
        {scratchPath("missing.wav"), unsupported, ""},
        {fileOf("text.wav", fmt::asBytes(std::string(999, 'x'))), unsupported, ""},
        {fileOf("nothing.wav", {}), "empty audio file: ", ""},
        {wav("no frames.wav", 0, 1, 44100), "empty audio file: ", ""},
        {cutInHalf(wav("cut.wav", 9000, 1, 44100)), unread, ""},
        {cutInHalf(encodeWith(juce::AiffAudioFormat(), stereoNoise(16))), unread, ""},
        {cutInHalf(encodeWith(juce::FlacAudioFormat(), stereoNoise(16))), unread, ""},
        {wav("long.wav", 120 * 8000 + 1, 1, 8000), unsupported, " (longer than 120 seconds)"},
        {wav("surround.wav", 600, 6, 48000), unsupported, " (6 channels; only mono and stereo are imported)"},
        {wav("slow.wav", 600, 1, 4000), unsupported, " (4000 Hz; only 8 kHz to 384 kHz is imported)"},
        // JUCE's reader would never return from the first frame of this one (found by fuzzing).
        {wav("too wide.wav", 2881 * 2, 2881, 48000), unsupported, " (2881 channels of 16 bits are too wide to read)"},
        // JUCE's reader would allocate what these claim and walk the loops or cues that it holds (found by fuzzing).
        {withShortChunk(wav("sampler.wav", 600, 1, 48000), "smpl", 1'000'000), unsupported, metadataPastTheEnd},
        {withShortChunk(wav("cues.wav", 600, 1, 48000), "cue ", 0xFFFF'FFF0), unsupported, metadataPastTheEnd},
        // JUCE's XML parser would read past the end of this chunk's text (found by fuzzing).
        {fileOf("xml.wav", fmt::asBytes("RIFF\x14\0\0\0WAVEiXML\x08\0\0\0<A\xF9\xF9\xF9\xF9\xF9\xF9"sv)), unsupported,
         " (its XML metadata is not UTF-8 text)"},
        // Extensible, with more channels than JUCE has names for.
        {fileOf("unnamed channels.wav",
                fmt::asBytes(
                    "RIFF\x94\x06\0\0WAVEfmt \xF0\xFF\xFF\xFF\xFE\xFF\xAD\0\xB6\x46\x46\0d\x06\0WAVEf\0\0\0\0\0\0\0"
                    "\0\0\0\0\x01\0\x40\x1F\0\0\0\x7D\0\0\x04\0\x20\0data\0\xFF\0\0\0\xFF\0t\0\xFF\xD4\0\0"sv)),
         unsupported, ""},
    };
    for (const auto& [path, before, after] : cases)
        EXPECT_EQ(core::readAudioFile(path).error().message, before + path + after);

    // The byte E9 followed by a dot is not valid UTF-8. The file is made under a plain name first
    // and then copied, so its content is good and the name alone is the reason for the refusal.
    const std::string notText = scratchPath("caf\xe9.wav");
    std::filesystem::copy_file(wav("named.wav", 600, 1, 48000), notText);
    EXPECT_EQ(core::readAudioFile(notText).error().message,
              unsupported + notText + " (its name is not UTF-8 text; renaming the file lets it open)");
    EXPECT_FALSE(core::readAudioFile(fileOf("text.mp3", fmt::asBytes(std::string(9999, 'x')))));
    EXPECT_TRUE(core::readAudioFile(wav("just fits.wav", 120 * 8000, 1, 8000)));
    // Here the chunk claims the eight bytes that it really holds, and metadata of nothing but
    // zeros does not stop the file from being read.
    EXPECT_TRUE(core::readAudioFile(withShortChunk(wav("zeroed xml.wav", 600, 1, 48000), "iXML", 8)));
}

TEST(WavChunks, WalksTheChunksWithinALimit)
{
    const WavData audio = stereoNoise(24);
    fmt::Bytes plain;
    fs::readWholeFile(drums::writeWav(scratchPath("plain.wav"), audio), plain);
    // Replaces some bytes of the valid file at one offset and scans the result; the limit is the
    // number of chunk headers that may be read.
    const auto scanChanged = [&](std::size_t at, std::size_t erased, std::string_view inserted,
                                 std::uint64_t limit = 9) {
        const std::string bytes = std::string(fmt::asText(plain)).replace(at, erased, inserted);
        return lib::scanWavChunks(fileOf("changed.wav", fmt::asBytes(bytes)), limit);
    };

    // A chunk of odd size is followed by a padding byte that its size leaves out. Inserted at 12,
    // ahead of the format chunk, it puts the later headers out of step unless the padding is
    // skipped. With it there are three headers to read, so a limit of 3 is enough and 2 is not.
    constexpr auto oddChunk = "junk\1\0\0\0x\0"sv;
    EXPECT_TRUE(valueOf(scanChanged(12, 0, oddChunk, 3)) == audio);
    EXPECT_THAT(outcomeOf(scanChanged(12, 0, oddChunk, 2)),
                EndsWith("requires at least 3 headers; the current read-policy limit is 2"));
    EXPECT_THAT(outcomeOf(scanChanged(11, plain.size(), "")), HasSubstr("ReadIo: read failed on '"));
    EXPECT_THAT(outcomeOf(scanChanged(8, 4, "AVI ")), EndsWith("' is not a RIFF/WAVE file"));
    // With one byte of audio gone, the data chunk claims more than is left and is not accepted as
    // one.
    EXPECT_THAT(outcomeOf(scanChanged(100, 1, "")), EndsWith("' carries no fmt/data chunk"));
    EXPECT_THAT(outcomeOf(scanChanged(22, 1, "\6")), EndsWith("': 6 channels — the importer takes 1 or 2"));
    EXPECT_THAT(outcomeOf(scanChanged(34, 1, "\x20")),
                EndsWith("': format 1 / 32-bit — the importer takes PCM 16/24 or float 32"));

    // An extensible format chunk of 40 bytes: one channel, 48000 Hz, 32 bits, with the 3 for float
    // at the start of its subformat. The dots fill fields that the scan does not insist on. The
    // 60000 bytes of 24-bit audio then count as 15000 frames of four bytes.
    constexpr auto extensibleFloat = "\x28\0\0\0\xFE\xFF\1\0\x80\xBB\0\0......\x20\0........\3\0.............."sv;
    EXPECT_EQ(valueOf(scanChanged(16, 20, extensibleFloat)).frames, audio.bytes.size() / 4);
}

} // namespace
} // namespace bt6::test
