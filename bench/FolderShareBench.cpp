// A folder of 500 short hits opened for a folder share, with its sheet on screen: how long the listing and the
// reading of every file take, and the longest wait of a message meanwhile, which is how long the program
// stands still at worst.

#include "FigureTable.h"
#include "drums/Sets.h"
#include "support/PrivateHome.h"
#include "support/gui/Stage.h"
#include "ui/community/share/FolderShareRun.h"
#include "ui/community/share/FolderShareSheet.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

namespace bt6::bench {
namespace {

namespace files = std::filesystem;
using namespace ui::community;

constexpr int hitCount = 500;

// A quarter of a second at 44100 Hz: a sine under an exponential decay that has fallen to about
// 0.4 % by the last sample. The pitch grows with the index, from 0.01 to 0.0599 radians a sample
// over the 500 hits, so the files differ in content.
std::vector<float> hit(int index)
{
    std::vector<float> out(11025);
    const float pitch = 0.01f + 0.0001f * static_cast<float>(index);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = 0.6f * std::exp(-static_cast<float>(i) / 2000.0f) * std::sin(pitch * static_cast<float>(i));
    return out;
}

std::string writeHits()
{
    // The leaf "x" only names something inside the folder; parent_path drops it again.
    const auto root = files::path(test::scratchPath("Bench Hits/x")).parent_path();
    for (int i = 0; i < hitCount; ++i)
        drums::writeWav((root / ("kick " + std::to_string(i + 1) + ".wav")).string(), hit(i), 44100, 16);
    return root.string();
}

void folderShareListsAndReads(benchmark::State& state)
{
    test::PrivateHome home;
    const auto folder = writeHits();
    juce::ThreadPool pool{juce::ThreadPoolOptions{}.withNumberOfThreads(2)};
    std::atomic<bool> closing{false};
    double longestMs = 0.0;
    for (auto _ : state) {
        test::Stage stage{1400, 900};
        std::unique_ptr<FolderShareSheet> sheet;
        FolderShareRun::Env env;
        // openFolder runs before the sheet exists, so a refresh may arrive while the pointer is
        // still null.
        env.refresh = [&] {
            if (sheet != nullptr)
                sheet->refresh();
        };
        FolderShareRun folders(env, files::path(test::scratchPath("data/x")).parent_path().string(), pool, closing);
        // Building and showing the sheet count towards the time; making the stage does not.
        const double startMs = juce::Time::getMillisecondCounterHiRes();
        folders.openFolder(folder);
        sheet = std::make_unique<FolderShareSheet>(folders.run()->model, FolderShareHooks{});
        stage.show(*sheet);
        // A message posted every 2 ms from another thread: how long it waits is how long a click would.
        std::atomic<bool> probing{true};
        // Shared with each posted message, since one still queued when this iteration ends runs
        // after its locals are gone. Only the message thread writes it, so the load and the store
        // after it lose no larger value.
        auto waited = std::make_shared<std::atomic<double>>(0.0);
        std::thread prober([&probing, waited] {
            while (probing) {
                const double postedMs = juce::Time::getMillisecondCounterHiRes();
                juce::MessageManager::callAsync([waited, postedMs] {
                    const double wait = juce::Time::getMillisecondCounterHiRes() - postedMs;
                    if (wait > waited->load())
                        waited->store(wait);
                });
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        const auto& model = folders.run()->model;
        // Both conditions are needed: before the listing is complete there may be no read pending,
        // and once it is complete reads may still be running. Dispatching a millisecond at a time
        // also delivers the probes.
        while (model.members.size() < static_cast<std::size_t>(hitCount) || model.hasPendingReads())
            juce::MessageManager::getInstance()->runDispatchLoopUntil(1);
        probing = false;
        prober.join();
        state.SetIterationTime((juce::Time::getMillisecondCounterHiRes() - startMs) / 1000.0);
        // The sheet was given the model that the run holds, so it goes before folders does; by
        // declaration order alone it would be destroyed after.
        sheet.reset();
        longestMs = std::max(longestMs, waited->load());
    }
    state.counters["longestWaitMs"] = longestMs;
}
BENCHMARK(folderShareListsAndReads)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
// With manual time, the wall time that this row reads is what SetIterationTime was given.
BT6_FIGURE({"Folder share: listing and reading 500 WAVs with the sheet shown", "folderShareListsAndReads", wallMs,
            Aim::None, 0.0, "ms"});
BT6_FIGURE({"Folder share: the longest wait of a message meanwhile", "folderShareListsAndReads", "longestWaitMs",
            Aim::Below, 50.0, "ms"});

} // namespace
} // namespace bt6::bench
