/*
 * Checks that the progress of a download counts the whole pack and not just the file in transfer.
 * A fake backend serves files of known sizes and, from inside each download, reads the queue's own
 * status once half of the file has been reported. The test waits until the pack is installed,
 * stops the queue and compares those readings.
 */
#include "store/FileIo.h"
#include "store/download/DownloadCoordinator.h"
#include "support/PrivateHome.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bt6::core::store {
namespace {

namespace files = std::filesystem;

/// A pack of files of the given sizes; while a file downloads, the entry's progress is read back halfway through.
class HalfwayBackend final : public StoreBackend {
public:
    // Each source file repeats one letter, 'a' for the first and 'b' for the second. It exists
    // only to get a digest, which the manifest passes on; downloadFile() writes the same letters
    // so that the result matches it.
    HalfwayBackend(DownloadCoordinator& queue, std::vector<std::uint64_t> sizes) : queue(queue), sizes(sizes)
    {
        for (std::size_t i = 0; i < sizes.size(); ++i) {
            const auto path = test::scratchPath("source-" + std::to_string(i));
            std::ofstream(path, std::ios::binary) << std::string(sizes[i], static_cast<char>('a' + i));
            digests.push_back(fileio::sha256File(path, nullptr));
        }
    }

    StoreStatus fetchCatalog(std::vector<StorePack>& packs, const std::atomic<bool>*) override
    {
        packs.clear();
        return StoreStatus::success();
    }

    StoreStatus fetchManifest(const std::string& packId, PackManifest& manifest, const std::atomic<bool>*) override
    {
        manifest = {};
        manifest.packId = packId;
        manifest.folder = "Pack";
        for (std::size_t i = 0; i < sizes.size(); ++i)
            manifest.files.push_back({"file" + std::to_string(i) + ".qub", sizes[i], digests[i], {}});
        return StoreStatus::success();
    }

    StoreStatus downloadFile(const std::string& packId, const ManifestFile& file, const std::string& stagingPath,
                             std::uint64_t resumeOffset, const Progress& progress, const std::atomic<bool>*) override
    {
        // Takes the digit out of "file0.qub", so the names work for at most ten files.
        const auto index = static_cast<std::size_t>(file.name[4] - '0');
        progress({file.bytes / 2, file.bytes});
        // statusOf() is called on the thread that is inside the queue's own downloadFile() call,
        // so the queue must be able to answer it from there. The report has to come first, or the
        // reading would miss this half.
        halfway.push_back(queue.statusOf(packId).progress);
        // Appends only what is missing after resumeOffset, so a staging file that was begun
        // earlier still ends at its full size.
        std::ofstream(stagingPath, std::ios::binary | std::ios::app)
            << std::string(file.bytes - resumeOffset, static_cast<char>('a' + index));
        progress({file.bytes, file.bytes});
        return StoreStatus::success();
    }

    std::vector<DownloadProgress> halfway;

private:
    DownloadCoordinator& queue;
    std::vector<std::uint64_t> sizes;
    std::vector<std::string> digests;
};

TEST(DownloadProgress, CountsTheWholePackNotTheFileThatIsDownloading)
{
    test::PrivateHome home;
    DownloadCoordinator queue;
    HalfwayBackend backend(queue, {100, 300});
    DownloadDirs dirs;
    dirs.stagingFolder = test::scratchPath("staging");
    dirs.installRoot = test::scratchPath("installed");
    files::create_directories(dirs.stagingFolder);
    queue.start(&backend, dirs);
    ASSERT_TRUE(queue.enqueue("pack"));
    // Polls for up to 500 times 10 ms, about five seconds; if the pack is not installed by then,
    // the assertion below shows the last status text.
    for (int i = 0; i < 500 && queue.statusOf("pack").state != DownloadEntry::State::Installed; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // Stopped before halfway is read, since the download thread fills it.
    queue.stop();
    ASSERT_EQ(queue.statusOf("pack").state, DownloadEntry::State::Installed) << queue.statusOf("pack").statusText;
    ASSERT_EQ(backend.halfway.size(), 2u);
    EXPECT_EQ(backend.halfway[0].bytesDone, 50u);
    // The first file is complete with 100 bytes and half of the second is 150, so 250 of 400.
    // Counting the file alone would give 150.
    EXPECT_EQ(backend.halfway[1].bytesDone, 250u) << "the first file's bytes count";
    EXPECT_EQ(backend.halfway[0].bytesTotal, 400u);
    EXPECT_EQ(backend.halfway[1].bytesTotal, 400u);
}

} // namespace
} // namespace bt6::core::store
