#pragma once

#include "core/threads/Worker.h"
#include "models/kitsense/KitDetector.h"
#include "models/kitsense/Lendable.h"

#include <mutex>

namespace bt6::kitsense {

/// An engine's model and the detector made from it: loads them in the background, and lends them out.
/// Borrowing and the plain reads never lock; the rest is not for the audio thread.
class ModelSlot {
public:
    explicit ModelSlot(KitSenseCounters& totals) noexcept : counters(totals) {}

    void startLoader(WipedBytes payload, const std::string& name);
    /// Takes over the model of another slot. False unless that one is ready.
    bool adoptFrom(const ModelSlot& original);
    /// Makes the detector afresh, now or when a model arrives.
    void configure(const DetectorSetUp& newSetUp);

    /// Empty unless ready.
    Lendable<KitDetector>::Loan borrowDetector() const noexcept { return lentDetector.borrow(); }
    /// Those of the previous model are on offer until a load ends.
    auto borrowArticulationModels() const noexcept { return lentArticulation.borrow(); }

    std::shared_ptr<const kitmodels::KitModelSet> modelSet() const;
    std::string errorText() const;

    std::atomic<LoadState> state{LoadState::Idle};
    std::atomic<ModelKind> kind{ModelKind::None};
    std::atomic<int> errorCode{0};
    std::atomic<std::uint64_t> generation{1};
    std::atomic<bool> fitForRealTime{false};
    std::array<std::atomic<float>, stemCount> thresholds{};

private:
    void loaderMain(WipedBytes payload, const std::string& name);
    // These three need the mutex.
    void install(std::shared_ptr<const KitModel> newModel, const std::string& name);
    void dropModel() noexcept;
    void fail(const std::string& message);

    KitSenseCounters& counters;
    mutable std::mutex mutex;
    DetectorSetUp setUp;
    std::shared_ptr<const KitModel> model;
    std::unique_ptr<KitDetector> detector;
    std::string loadedName;
    std::string failure;

    Lendable<KitDetector> lentDetector;
    Lendable<const dsp::ArticulationModel> lentArticulation;
    core::Worker loader;
};

} // namespace bt6::kitsense
