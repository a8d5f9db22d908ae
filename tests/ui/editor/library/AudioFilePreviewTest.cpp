#include "library/cache/AudioFileCache.h"
#include "sources/preview/PreviewPlayer.h"
#include "support/PrivateHome.h"
#include "support/Signals.h"
#include "ui/editor/library/AudioFilePreview.h"

#include "drums/Sets.h"

#include <gtest/gtest.h>

namespace bt6::test {
namespace {

TEST(AudioFilePreview, KeepsTheDecodedFileUnderItsCacheEntry)
{
    lib::PreviewPlayer player;
    const auto wav = drums::writeWav(scratchPath("hit.wav"), noise(3000), 44100);
    EXPECT_FALSE(ui::editor::previewAudioFile(player, scratchPath("none.wav")));
    const auto entry = core::AudioFileCache::cachePathFor(wav);
    EXPECT_FALSE(player.replayMemory(entry));
    ASSERT_TRUE(ui::editor::previewAudioFile(player, wav));
    // The decoded clip is kept under the file's cache entry, which the next preview replays.
    EXPECT_TRUE(player.replayMemory(entry));
}

} // namespace
} // namespace bt6::test
