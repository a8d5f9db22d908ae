/*
 * Lets library tests work on real files under one scratch root. Helpers add files by a name
 * relative to that root, a hub opened over them does the indexing, and settle() pumps messages
 * until it is idle so that its records can be compared by those relative names.
 */
#pragma once

#include "drums/Sets.h"
#include "library/hub/LibraryIndexHub.h"
#include "support/MessageLoop.h"
#include "support/PrivateHome.h"
#include "support/Results.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <filesystem>
#include <fstream>

namespace bt6::test {

/// An empty library folder, and a hub environment that counts what it measures.
class LibraryFixture : public testing::Test {
protected:
    using Client = core::LibraryIndexHub::Client;
    using Names = std::vector<std::string>;

    LibraryFixture()
    {
        startMessageThread();
        std::filesystem::create_directories(root);
        std::filesystem::create_directories(env.measurementFolder);
        // The capture copies the original function before the assignment replaces it; calling
        // env.measureAudio inside would recurse without end. The wrapper holds this fixture, so no
        // hub may measure after the fixture is gone.
        env.measureAudio = [this, measure = env.measureAudio](const auto& path, const auto& fingerprint) {
            ++measured;
            return measure(path, fingerprint);
        };
    }

    std::string pathOf(const std::string& name) const
    {
        // Creates the folders above the name, not the name itself: "missing" stays absent, while
        // "new/" ends in a slash and so creates "new".
        const std::filesystem::path path = root + "/" + name;
        std::filesystem::create_directories(path.parent_path());
        return path;
    }

    std::string addWav(const std::string& name, const drums::Stroke& stroke = {}, int rate = 44100) const
    {
        return drums::writeWav(pathOf(name), drums::render(stroke, rate), rate);
    }

    std::string addText(const std::string& name) const
    {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the path is returned.
        std::ofstream(pathOf(name)) << "neither audio nor a set";
        return pathOf(name);
    }

    lib::IndexRecord indexed(const std::string& path) const
    {
        return valueOf(lib::indexSampleFile(path, nullptr, env.measureAudio));
    }

    std::unique_ptr<Client> openHub() const
    {
        // Each call builds another hub over the same index and favorites files, and only the
        // returned client holds it here.
        return std::make_unique<Client>(std::make_shared<core::LibraryIndexHub>(indexFile, favoritesFile, env));
    }

    static void settle(const Client& client)
    {
        // A failed ASSERT leaves only this function; the calling test goes on.
        ASSERT_TRUE(pumpUntil([&] { return !client.isBusy(); }));
    }

    Names namesOf(std::span<const lib::IndexRecord> records) const
    {
        Names names;
        // Drops the root and the slash after it, so each path must lie below the root.
        for (const lib::IndexRecord& record : records)
            names.push_back(record.path.substr(root.size() + 1));
        return names;
    }

    const std::string root = scratchPath("library");
    const std::string indexFile = scratchPath("library.btidx"), favoritesFile = scratchPath("library.btfav");
    core::LibraryHubEnv env = core::juceLibraryHubEnv(scratchPath("measurements"));
    // Atomic, since measuring may run on another thread than the one that reads the count.
    std::atomic<int> measured{0};
};

} // namespace bt6::test
