/*
 * Checks the files a session keeps outside its state block, using real files and links on disk.
 * The unsaved folder tests cover which paths count as unsaved sets and which files a prefix
 * deletes; the peak cache test covers when stored peaks may still be used.
 */
#include "state/PeakCache.h"
#include "state/UnsavedFolder.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

namespace bt6 {
namespace {

std::string create(const juce::File& file)
{
    // Also makes missing parent folders, which the tests rely on for their subfolders.
    file.create();
    return file.getFullPathName().toStdString();
}

TEST(UnsavedFolder, APathFromASessionCannotLeadOutOfIt)
{
    const auto folder = unsavedSubfolder("id");
    const auto inside = create(folder.getChildFile("lane2-a.qub"));
    const juce::File library = unsavedFolder().getSiblingFile("Unsaved too");
    const auto outside = create(library.getChildFile("Mine.qub"));
    // One link sits inside and leads out to the library folder, the other sits outside and leads
    // to the set inside. Both are refused below, as are the folder itself, a missing file and an
    // empty path.
    std::filesystem::create_directory_symlink(library.getFullPathName().toStdString(), inside + ".link");
    std::filesystem::create_symlink(inside, outside + ".link");

    EXPECT_TRUE(isUnsavedQubPath(inside));
    const auto root = folder.getFullPathName().toStdString();
    for (const auto& path : {outside, root + "/../../Unsaved too/Mine.qub", inside + ".link/Mine.qub",
                             outside + ".link", root, root + "/missing.qub", std::string()})
        EXPECT_FALSE(isUnsavedQubPath(path)) << path;
}

TEST(UnsavedFolder, DeletesOnlyTheSetsOfOnePrefix)
{
    const auto folder = unsavedSubfolder("id");
    for (const auto* name :
         {"lane2-a.qub", "lane2-.qub", "lane2.qub", "lane20-a.qub", "lane2-a.QUB", "sub/lane2-b.qub"})
        create(folder.getChildFile(name));

    // The prefix must be followed by a dash and the name must end in lower-case .qub, directly in
    // the folder. That fits lane2-a.qub and lane2-.qub; lane20-a.qub belongs to another prefix.
    EXPECT_EQ(deleteUnsavedSetsWithPrefix(folder, "lane2"), 2);
    EXPECT_EQ(folder.findChildFiles(juce::File::findFiles, true).size(), 4);
}

TEST(PeakCache, ServesOnlyAnUnchangedSource)
{
    const juce::File file(test::scratchPath("old.qub"));
    const auto source = create(file), folder = peaks::peakCacheFolder();
    const std::vector<float> written{0.5f, -1.0f};
    peaks::writePeakCache(folder, source, written);

    std::vector<float> values;
    EXPECT_TRUE(peaks::readPeakCache(folder, source, values));
    EXPECT_EQ(values, written);
    // Pins the naming scheme: with another one, caches already on disk would no longer be found.
    EXPECT_EQ(peaks::peakCachePath("f", ""), "f/14650fb0739d0383.btpk");

    // The content stays as it was; a different modification time alone makes the cache stale.
    file.setLastModificationTime(juce::Time(1'000'000'000'000));
    EXPECT_FALSE(peaks::readPeakCache(folder, source, values));
    // The vector still held the two values of the first read, so a failed read has to clear it.
    EXPECT_TRUE(values.empty());
}

} // namespace
} // namespace bt6
