/*
 * Drives the GPU self-test and the sharing of the GPU between workers on Mesa's software driver.
 * The fixture builds workers that each hold a model, a profile store and a GpuUse; GpuGauntlet
 * runs on a view of them and leaves its outcome in the report and its verdict in the profile file.
 * The first group of tests checks how that file decides what the next start does. The GpuShare
 * group skips the self-test, allows the GPU directly and then follows slots, demotion, probation
 * and faults.
 */
#include "models/ModelFixtures.h"
#include "models/separator/StemModel.h"
#include "models/stemworker/GpuGauntlet.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/SeparatorModels.h"

#include "models/gpu/SoftwareDevice.h"

#include <gtest/gtest.h>

#include <fstream>
#include <latch>
#include <optional>
#include <set>
#include <sstream>
#include <utility>

namespace bt6::kitsense {
namespace {

using namespace test;

class GpuSelfTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Skipping here returns from SetUp and keeps the test body from running, so the tests can
        // rely on the software driver being the one device.
        if (!gpu::test::onlySoftwareDevice())
            GTEST_SKIP() << "needs the Vulkan loader and Mesa's software driver";
        weights::writeWeights(scratchPath("stem_model"), weights::randomSeparator(weights::smallSeparator(), 3), {});
        backend.instance.validation = true;
        backend.instance.software = gpu::SoftwareAdapter::Accept;
        backend.fenceTimeoutMs = gpu::test::slowDeviceTimeoutMs;
    }

    // Gives a model with its weights loaded and the fixture's current GPU options set. A test that
    // wants a kernel to fail must therefore change backend before it makes its worker.
    std::unique_ptr<StemModel> loadedModel()
    {
        auto model = std::make_unique<StemModel>(weights::smallSeparator());
        EXPECT_TRUE(model->load(scratchPath("stem_model/weights.rsk"), WeightKeys::fromSettings()))
            << model->lastError();
        model->setGpuOptions(backend);
        return model;
    }

    // The members are built in this order and destroyed in reverse, so gpu, which refers to the
    // model and calls into profiles, goes before both. The callback captures this, so a Worker
    // must stay where it was built; worker() keeps it behind a pointer.
    struct Worker {
        std::unique_ptr<StemModel> model;
        GpuProfileStore profiles;
        GpuUse gpu;
        SelfTestReport report;

        Worker(std::unique_ptr<StemModel> loaded, const std::string& folder)
            : model(std::move(loaded)), profiles(folder, "6.0.13", 1, scratchPath("gpu-self-test.lock")),
              gpu(*model, [this](bool mark) {
                  // A call with true marks the verdict suspect first; either way whatever is still
                  // pending is then written, so a later call with false can finish a write that
                  // had to wait.
                  if (mark)
                      profiles.markSuspect();
                  profiles.recordPendingSuspect();
              })
        {}
    };

    std::unique_ptr<Worker> worker() { return std::make_unique<Worker>(loadedModel(), folder); }

    void runGauntlet(Worker& w)
    {
        // The fixture's flag can be raised from another thread while run() is busy, as the test of
        // an abandoned run does. The exit request and the active state stay fixed.
        GauntletWorker view{.model = *w.model,
                            .gpu = w.gpu,
                            .profiles = w.profiles,
                            .report = w.report,
                            .hopUnits = 1,
                            .exitRequested = [] { return false; },
                            .abandonRequested = abandon,
                            .active = [] { return true; },
                            .backend = backend};
        GpuGauntlet(view).run();
    }

    /// The states that the profile shows from just before the self-test until it ends, and its text at one of
    /// those moments. The test starts only once the watcher has looked, so that a self-test quicker than the
    /// watcher's first turn on a busy machine still shows the state it found.
    std::set<std::string> statesDuring(Worker& w, std::string* midTest = nullptr)
    {
        // Touched by the watcher alone until it is joined, so it needs no lock.
        std::set<std::string> seen;
        std::atomic<bool> done{false};
        std::latch watching(1);
        std::thread watcher([&] {
            bool first = true;
            // Looks at least once even if done is already set. States that last less than the 2 ms
            // between looks can go unseen.
            while (first || !done) {
                GpuProfile profile;
                // insert() reports true only for a state not seen before, so the text is fetched
                // at the first sight of "pending" and not at each look.
                if (w.profiles.read(profile) && seen.insert(profile.state).second && midTest != nullptr &&
                    midTest->empty() && profile.state == "pending")
                    *midTest = *w.profiles.text();
                // The latch counts from one, so it must be released exactly once, after the first
                // look, whether or not that look found a profile.
                if (std::exchange(first, false))
                    watching.count_down();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        watching.wait();
        runGauntlet(w);
        // Ends the watcher's loop; the join must come before the return, as it makes the set safe
        // to read here.
        done = true;
        watcher.join();
        return seen;
    }

    GpuProfile stored(Worker& w)
    {
        GpuProfile profile;
        EXPECT_TRUE(w.profiles.read(profile));
        return profile;
    }

    /// A measured record with `state` for the adapter that the self-test will find, stored as the worker's.
    GpuProfile storeMatching(Worker& w, const std::string& state, double busyMs = 0.0)
    {
        std::string error;
        // Opens an instance of its own to learn the adapter's name and driver. A record that named
        // another adapter would not count, and the self-test would measure anew.
        const auto instance = gpu::VulkanInstance::create(backend.instance, error);
        const auto adapter = instance != nullptr ? instance->chooseAdapter() : std::nullopt;
        EXPECT_TRUE(adapter) << error;
        if (adapter)
            w.profiles.setAdapter(adapter->name, adapter->driver);
        // Made after setAdapter(), so that the record starts from the adapter just found.
        GpuProfile profile = w.profiles.fresh();
        profile.state = state;
        profile.gpu_ms = 4.0;
        profile.busy_ms = busyMs;
        // One hop in milliseconds: 1024 / 44100 s is about 23.22 ms.
        profile.stride_ms = 23.22;
        profile.at = 1'700'000'000;
        w.profiles.write(profile);
        return profile;
    }

    std::string folder = scratchPath("profiles");
    gpu::BackendOptions backend;
    std::atomic<bool> abandon{false};
};

TEST_F(GpuSelfTest, AFullTestStoresItsVerdictAndTheNextStartUsesIt)
{
    auto first = worker();
    std::string midTest;
    const auto seen = statesDuring(*first, &midTest);
    EXPECT_TRUE(seen.contains("pending"));
    const int outcome = first->report.outcome;
    // Both endings are valid, because the measured verdict depends on the machine: 10 goes with a
    // good verdict, 11 with another one. The rest of the test follows whichever came out.
    ASSERT_TRUE(outcome == 10 || outcome == 11) << outcome;

    std::ifstream file(first->profiles.file());
    std::stringstream text;
    text << file.rdbuf();
    const std::string content = text.str();
    // The heading, 13 lines of fields and the closing line that states their number: 1 + 13 + 1 =
    // 15.
    EXPECT_EQ(std::count(content.begin(), content.end(), '\n'), 15);
    EXPECT_TRUE(content.starts_with("bt6gpu v3\nversion=6.0.13\nadapter=")) << content;
    EXPECT_TRUE(content.ends_with("\nlines=13\n")) << content;
    const GpuProfile verdict = stored(*first);
    EXPECT_EQ(verdict.width, 1);
    EXPECT_NEAR(verdict.stride_ms, 23.22, 0.01);
    EXPECT_GT(verdict.cpu_ms, 0.0);
    const bool good = verdict.state == "good";
    EXPECT_EQ(outcome == 10, good) << verdict.state;
    EXPECT_EQ(first->gpu.available(), good);
    EXPECT_EQ(first->gpu.inUse(), good);
    EXPECT_FALSE(first->model->lastError().size());
    // Ends the first worker completely, so that the second knows nothing but what the file says.
    first.reset();

    // The same program, adapter, driver and width: a bad verdict stands untested, a good one is checked briefly.
    auto second = worker();
    const auto seenAgain = statesDuring(*second);
    EXPECT_EQ(second->report.outcome, good ? 7 : 9);
    EXPECT_EQ(second->report.verdictCode, verdictCodeOf(verdict.state));
    EXPECT_EQ(stored(*second).state, verdict.state);
    // An unchanged time shows that the stored verdict was used and not measured again.
    EXPECT_EQ(stored(*second).at, verdict.at);
    EXPECT_EQ(second->gpu.inUse(), good);
    if (!good) {
        EXPECT_EQ(seenAgain, std::set<std::string>{verdict.state});
        EXPECT_EQ(static_cast<int>(second->gpu.state()), gpuStateOf(verdict.state));
    }

    // A test that died mid-way left its interim state; the next test runs under another.
    second.reset();
    // Plants the text caught in mid-test as if its process had died there. The temporary stream is
    // closed at the end of this statement, so the file is complete before the third worker reads
    // it.
    std::ofstream(folder + "/rt_gpu.f1.profile") << midTest;
    auto third = worker();
    EXPECT_TRUE(statesDuring(*third).contains("bad:interrupted"));
    EXPECT_TRUE(third->report.outcome == 10 || third->report.outcome == 11) << third->report.outcome;
    const GpuProfile after = stored(*third);
    EXPECT_NE(after.state, "pending");
    // The interrupted state is an interim one too: a run that reaches its end must replace it with
    // a real verdict.
    EXPECT_FALSE(after.state.starts_with("bad:interrupted")) << after.state;
}

TEST_F(GpuSelfTest, ATestCutShortLeavesTheProfileAsItWas)
{
    // A profile of another version does not count, but stays when the test that would replace it is abandoned.
    for (const bool hadProfile : {false, true}) {
        SCOPED_TRACE(hadProfile);
        auto w = worker();
        GpuProfile other;
        other.version = "5.9";
        other.adapter = "Card [1234:5678]";
        other.state = "good";
        other.width = 1;
        if (hadProfile)
            w->profiles.write(other);
        // Empty when no profile was stored, so the comparison at the end also demands that the
        // abandoned test leaves no file behind.
        const auto before = w->profiles.text();

        // The round before left the flag raised, which would cut this one short before it began.
        abandon = false;
        std::atomic<bool> done{false};
        std::thread renderer([&] {
            GpuProfile profile;
            // Waits for the pending state, so that the test is cut short after it has already
            // touched the profile. Checking done as well keeps the join from hanging if that state
            // is never seen.
            while (!done && !(w->profiles.read(profile) && profile.state == "pending"))
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            abandon = true;
        });
        runGauntlet(*w);
        done = true;
        renderer.join();
        EXPECT_EQ(w->report.outcome, 12);
        EXPECT_EQ(w->profiles.text(), before);
        EXPECT_FALSE(w->gpu.available());
        EXPECT_FALSE(w->model->usesGpu());
    }
}

TEST_F(GpuSelfTest, AStoredGoodVerdictIsConfirmedByTheCanaryOrTurnsSuspect)
{
    struct Case {
        int refusedKernel;
        int outcome;
        const char* state;
        GpuState gpuState;
    };
    // -1 refuses no kernel, so the canary passes and the stored verdict is confirmed. Refusing one
    // kernel makes the canary fail, which turns the good verdict suspect.
    for (const Case c : {Case{-1, 7, "good", GpuState::InUse},
                         Case{static_cast<int>(gpu::Kernel::AttendAcrossBands), 8, "suspect", GpuState::Bad}}) {
        SCOPED_TRACE(c.state);
        // Set before worker(), which passes the options on to the model.
        backend.failingKernel = c.refusedKernel;
        auto w = worker();
        storeMatching(*w, "good", 10.0);

        runGauntlet(*w);
        EXPECT_EQ(w->report.outcome, c.outcome);
        EXPECT_EQ(stored(*w).state, c.state);
        EXPECT_EQ(w->gpu.state(), c.gpuState);
        EXPECT_EQ(w->gpu.inUse(), c.outcome == 7);
        // With 10 ms of busy time stored against a hop of 23.22 ms, the confirmed worker may share
        // the GPU between two; after the failed canary the limit is 1.
        EXPECT_EQ(w->gpu.slotLimit(), c.outcome == 7 ? 2 : 1);
        EXPECT_EQ(w->model->usesGpu(), c.outcome == 7);
    }
}

TEST_F(GpuSelfTest, AStoredBadVerdictStandsUntested)
{
    auto w = worker();
    const GpuProfile bad = storeMatching(*w, "bad:parity(-41.2 dB, 24576 frames)");
    const auto before = w->profiles.text();

    // A single state in the set means that no interim state was written: the self-test read the
    // verdict and stopped.
    EXPECT_EQ(statesDuring(*w), std::set<std::string>{bad.state});
    EXPECT_EQ(w->report.outcome, 9);
    EXPECT_EQ(w->report.verdictCode, 5);
    // The stored 4.0 ms is reported, although nothing was measured in this run.
    EXPECT_EQ(w->report.gpuMs, 4.0);
    EXPECT_EQ(w->profiles.text(), before);
    EXPECT_EQ(static_cast<int>(w->gpu.state()), 3);
    EXPECT_FALSE(w->gpu.available());
    EXPECT_FALSE(w->model->usesGpu());
}

TEST_F(GpuSelfTest, WithoutAProfileFolderOrAHardwareAdapterTheGpuStaysOff)
{
    auto w = worker();
    // An empty folder name leaves the store nowhere to keep a verdict, which ends the self-test
    // with outcome 2.
    GpuProfileStore nowhere("", "6.0.13", 1);
    GauntletWorker view{.model = *w->model,
                        .gpu = w->gpu,
                        .profiles = nowhere,
                        .report = w->report,
                        .exitRequested = [] { return false; },
                        .abandonRequested = abandon,
                        .active = [] { return true; },
                        .backend = backend};
    GpuGauntlet(view).run();
    EXPECT_EQ(w->report.outcome, 2);

    // The software driver is the one device here, so refusing it leaves no adapter. This time the
    // worker's real store is used, so the missing adapter decides the outcome.
    backend.instance.software = gpu::SoftwareAdapter::Refuse;
    runGauntlet(*w);
    EXPECT_EQ(w->report.outcome, 3);
    EXPECT_FALSE(w->gpu.available());
    EXPECT_FALSE(std::filesystem::exists(w->profiles.file()));
}

/// A worker whose GPU passed its canary and is allowed.
class GpuShare : public GpuSelfTest {
protected:
    // Does by hand what a passed self-test would lead to: starts the GPU, prepares it for one
    // unit, resets the stream and allows its use. The profile store is not touched, so no adapter
    // is set and no verdict is stored.
    std::unique_ptr<Worker> allowedWorker()
    {
        auto w = worker();
        std::string text;
        EXPECT_TRUE(w->model->initGpu(text)) << text;
        EXPECT_TRUE(w->model->prepareGpuCheck(1, text)) << text;
        w->model->stream()->reset();
        w->gpu.allow(1);
        return w;
    }
};

TEST_F(GpuShare, AWorkerFindsNoFreeSlotUntilTheOtherGivesItsBack)
{
    auto first = allowedWorker();
    auto second = allowedWorker();
    // The order matters: the first to ask gets the one slot, and the second is refused.
    first->gpu.setGpuWanted(true);
    second->gpu.setGpuWanted(true);
    EXPECT_EQ(first->gpu.state(), GpuState::InUse);
    EXPECT_EQ(first->gpu.computePath(), 4);
    EXPECT_EQ(second->gpu.state(), GpuState::NoSlot);
    EXPECT_FALSE(second->model->usesGpu());
    second->gpu.setGpuWanted(true);
    EXPECT_EQ(second->gpu.counters().denied, 1u) << "a worker already refused is not counted again";

    // Destroying the worker gives its slot back. The second does not move up by itself; it has to
    // ask again.
    first.reset();
    second->gpu.setGpuWanted(true);
    EXPECT_EQ(second->gpu.state(), GpuState::InUse);
    EXPECT_TRUE(second->model->usesGpu());
}

TEST_F(GpuShare, ASlowGpuIsDemotedAndRetriedOnProbationAfterALongSilence)
{
    auto w = allowedWorker();
    GpuUse& gpu = w->gpu;
    gpu.setGpuWanted(true);
    const double hopSeconds = 1024 / 44100.0;
    // Each hop takes twice its time. The loop ends at the demotion, and the bound of 200 hops,
    // about 4.6 s of audio, ends it if none comes.
    for (int hop = 0; hop < 200 && gpu.inUse(); ++hop)
        gpu.noteHopTiming(2.0, hopSeconds, false, false);
    EXPECT_EQ(gpu.state(), GpuState::Demoted);
    EXPECT_EQ(gpu.counters().demotions, 1);
    EXPECT_FALSE(w->model->usesGpu());

    // Only signal followed by a long silence brings the GPU back.
    EXPECT_FALSE(gpu.retryGpu(GpuUse::retrySilentUnits));
    gpu.noteSignal();
    // One unit short of the required silence is still refused, which pins the limit exactly.
    EXPECT_FALSE(gpu.retryGpu(GpuUse::retrySilentUnits - 1));
    gpu.noteSignal();
    ASSERT_TRUE(gpu.retryGpu(GpuUse::retrySilentUnits));
    EXPECT_EQ(gpu.state(), GpuState::InUse);
    EXPECT_TRUE(w->model->usesGpu());
    // The CPU carried on the stream in the meantime, so the GPU needs the history before it can
    // continue.
    EXPECT_TRUE(w->model->gpu()->historyUploadIsPending());
    // Ending the silence during probation abandons it: the GPU goes back to demoted, but this
    // counts neither as a failed probation nor as another demotion.
    gpu.probationStep(false, 1);
    EXPECT_EQ(gpu.state(), GpuState::Demoted);
    EXPECT_EQ(gpu.counters().probationsAbandoned, 1);

    struct Probation {
        double load;
        bool kept;
    };
    // The silent hops of a probation must run well within their time.
    for (const Probation p : {Probation{0.5, true}, Probation{0.8, false}}) {
        SCOPED_TRACE(p.load);
        // Has no turns in the first round, which starts demoted. In the second round the GPU is in
        // use, kept by the first probation, and must be demoted again.
        for (int hop = 0; hop < 200 && gpu.inUse(); ++hop)
            gpu.noteHopTiming(2.0, hopSeconds, false, false);
        gpu.noteSignal();
        ASSERT_TRUE(gpu.retryGpu(GpuUse::retrySilentUnits));
        for (int unit = 0; unit < GpuUse::probationUnits; ++unit) {
            gpu.probationStep(true, 1);
            gpu.noteHopTiming(p.load, hopSeconds, false, true);
        }
        // The verdict falls on the step after the last probation unit: a load of 0.5 keeps the
        // GPU, while 0.8 loses it although it still fits within the hop.
        gpu.probationStep(true, 1);
        EXPECT_EQ(gpu.inUse(), p.kept);
        EXPECT_FALSE(gpu.probationRunning());
    }
    // One retry before the loop and two inside it make 3; refused attempts do not count. The
    // demotions are the one at the start and the one in the second round, as the failed probation
    // has a counter of its own.
    EXPECT_EQ(gpu.counters().probationsFailed, 1);
    EXPECT_EQ(gpu.counters().retries, 3);
    EXPECT_EQ(gpu.counters().demotions, 2);
}

TEST_F(GpuShare, AFaultWhileStreamingEndsTheGpuAndMarksTheVerdictSuspect)
{
    auto w = allowedWorker();
    // This worker never ran the self-test, which would have set the adapter, so one is named here
    // for the suspect record to carry.
    w->profiles.setAdapter("Card [1234:5678]", "1.2.3");
    w->gpu.setGpuWanted(true);
    EXPECT_FALSE(w->gpu.checkGpuFault());
    // Stands in for a canary that fails while streaming. The fault goes unnoticed by GpuUse until
    // checkGpuFault() is called, which then gives up the slot and marks the verdict.
    w->model->gpu()->fallBackToCpu("canary: null -20.0 dB");
    EXPECT_TRUE(w->gpu.checkGpuFault());
    EXPECT_EQ(w->gpu.state(), GpuState::Fault);
    EXPECT_EQ(w->gpu.counters().canaryFaults, 1u);
    EXPECT_FALSE(w->gpu.available());
    EXPECT_FALSE(w->gpu.holdsSlot());
    // No other process holds the test's lock, so the verdict is written at once.
    EXPECT_EQ(stored(*w).state, "suspect");
    // Unlike a demotion, a fault is final for this worker: asking again does not bring the GPU
    // back.
    w->gpu.setGpuWanted(true);
    EXPECT_FALSE(w->gpu.inUse());
}

} // namespace
} // namespace bt6::kitsense
