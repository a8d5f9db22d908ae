/*
 * Checks that a plain audio file is cached twice, as audio in memory and as a set file on disk
 * that can stand in for it. Each test acquires the source, then changes the source, the cached
 * file or the disk and asks again, so the order of writes and acquisitions matters.
 */
#include "library/cache/AudioFileCache.h"
#include "drums/Sets.h"
#include "library/cache/KeepFiles.h"
#include "sources/preview/PreviewPlayer.h"
#include "support/FileSizeLimit.h"
#include "support/PrivateHome.h"
#include "support/Results.h"
#include "support/Signals.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

using core::AudioFileCache;
using std::filesystem::exists;

// Writes the same path on each call, so a call with another length changes the source under the
// cache.
std::string writeHit(std::size_t frames)
{
    return drums::writeWav(scratchPath("My Kick.wav"), noise(frames), 44100, 32);
}

TEST(AudioFileCache, APlainFilePlaysFromMemoryAndStandsInAsASetFile)
{
    const std::string wav = writeHit(30000);
    const auto [audio, cachePath] = valueOf(AudioFileCache::acquireSource(wav));
    const auto instrument = Instrument::fromResidentSource(audio, cachePath, wav, 44100).instrument;
    EXPECT_EQ((*instrument->heads.headAudio)[0][0], noise(30000));
    EXPECT_EQ(instrument->drumType, lib::DrumType::Kick);
    EXPECT_EQ((*drums::loadInstrument(cachePath)->heads.headAudio)[0][0], noise(30000));

    // Without the file only the audio in memory can play. Acquiring again hands out the same audio
    // and writes the file back.
    std::filesystem::remove(cachePath);
    EXPECT_TRUE(lib::PreviewPlayer().previewQub(cachePath, -1)) << "from memory";
    EXPECT_EQ(valueOf(AudioFileCache::acquireSource(wav)).audio, audio);
    EXPECT_TRUE(exists(cachePath));

    writeHit(20000);
    EXPECT_EQ(audio->acquire().error().message, "plain audio changed");
}

TEST(AudioFileCache, AChangedFileGetsANewEntryAndRetiresThoseNotKept)
{
    const std::string wav = writeHit(100);
    const std::string first = valueOf(AudioFileCache::acquireSource(wav)).cachePath;
    EXPECT_EQ(AudioFileCache::retiredSource(first), "");
    // The thresholds are part of the path, so other settings never meet this entry.
    EXPECT_NE(AudioFileCache::cachePathFor(wav, {.thresholds = {-50, -90}}), first);

    const std::string second = valueOf(AudioFileCache::acquireSource(writeHit(200))).cachePath;
    EXPECT_FALSE(exists(first));
    EXPECT_EQ(AudioFileCache::retiredSource(first), wav);

    // A set outside the cache folder is refused. The kept entry outlasts the next change of its
    // source.
    EXPECT_TRUE(core::keepfiles::write(AudioFileCache::folder(), second));
    EXPECT_FALSE(core::keepfiles::write(AudioFileCache::folder(), drums::writeSet(scratchPath("mine.qub"))));
    const std::string third = valueOf(AudioFileCache::acquireSource(writeHit(300))).cachePath;
    EXPECT_TRUE(exists(second));

    // With the folder gone, the source is found among the candidates; the same file name in
    // another folder does not match.
    std::filesystem::remove_all(AudioFileCache::folder());
    EXPECT_EQ(AudioFileCache::retiredSource(third), "");
    EXPECT_EQ(AudioFileCache::retiredSource(third, std::array<std::string, 2>{"/elsewhere/My Kick.wav", wav}), wav);
}

TEST(AudioFileCache, PlaysEvenWhenTheDiskIsFull)
{
    const std::string wav = writeHit(30000);
    // The limit starts only after the source is written, which would not fit under it either.
    const FileSizeLimit fullDisk(1000);
    const auto source = valueOf(AudioFileCache::acquireSource(wav));
    EXPECT_EQ(source.audio->numFrames(0), 30000u);
    EXPECT_FALSE(exists(source.cachePath));
}

} // namespace
} // namespace bt6::test
