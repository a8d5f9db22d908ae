/*
 * Loads a model on a worker thread and publishes it, with a detector built from it, to threads
 * that must not lock. The mutex guards the model, set-up and texts; the audio side sees only
 * atomics and loans. Whatever is on loan is withdrawn before it is destroyed, and `state` is
 * written last, so a reader that sees `Ready` also finds the values that belong to it.
 */
#include "models/kitsense/ModelSlot.h"

#include "models/ModelError.h"

namespace bt6::kitsense {

void ModelSlot::startLoader(WipedBytes payload, const std::string& name)
{
    {
        const std::scoped_lock lock(mutex);
        // After a failure the same name may be tried again, since only a ready model makes it
        // redundant.
        if (state == LoadState::Loading || (state == LoadState::Ready && name == loadedName))
            return;
        ++generation;
        state = LoadState::Loading;
        // Waiting under the mutex is possible because borrowers never take it to end a loan.
        lentDetector.withdraw();
    }

    try {
        // Copies of the lambda share this one payload instead of duplicating its bytes.
        const auto bytes = std::make_shared<WipedBytes>(std::move(payload));
        loader.start("bt6 kit loader", [this, bytes, name] { loaderMain(std::move(*bytes), name); });
    } catch (...) {
        // Leaving `Loading` in place would make every later call return early.
        state = LoadState::Failed;
        throw;
    }
}

void ModelSlot::loaderMain(WipedBytes payload, const std::string& name)
{
    try {
        // The slow part runs without the mutex, so `modelSet` and `errorText` are not held up. If
        // `install` throws, its lock is released before the handler locks again.
        auto loaded = KitModel::load(std::move(payload), name);
        const std::scoped_lock lock(mutex);
        install(std::move(loaded), name);
    } catch (const std::exception& error) {
        const std::scoped_lock lock(mutex);
        fail(error.what());
    }
}

bool ModelSlot::adoptFrom(const ModelSlot& original)
{
    // Locking both mutexes in one step avoids a deadlock between two slots that adopt from each
    // other.
    const std::scoped_lock lock(mutex, original.mutex);
    if (original.state != LoadState::Ready)
        return false;
    generation = original.generation.load();
    install(original.model, original.loadedName);
    return true;
}

void ModelSlot::configure(const DetectorSetUp& newSetUp)
{
    const std::scoped_lock lock(mutex);
    // Kept even when no model is ready, because `install` builds its detector from it.
    setUp = newSetUp;
    if (state != LoadState::Ready)
        return;
    lentDetector.withdraw();
    detector = std::make_unique<KitDetector>(model, setUp, counters);
    lentDetector.offer(detector.get());
}

void ModelSlot::install(std::shared_ptr<const KitModel> newModel, const std::string& name)
{
    dropModel();
    model = std::move(newModel);
    detector = std::make_unique<KitDetector>(model, setUp, counters);
    loadedName = name;
    failure.clear();

    std::ranges::copy(model->thresholds, thresholds.begin());
    fitForRealTime = model->fitForRealTime();
    kind = model->kind();
    errorCode = 0;
    lentArticulation.offer(model->modelSet ? model->modelSet->articulationModels() : nullptr);
    lentDetector.offer(detector.get());
    state = LoadState::Ready;
}

void ModelSlot::dropModel() noexcept
{
    // Both withdrawals wait for open loans, which hold plain pointers into the detector and the
    // model set freed below.
    lentDetector.withdraw();
    lentArticulation.withdraw();
    detector.reset();
    model.reset();
}

void ModelSlot::fail(const std::string& message)
{
    dropModel();
    failure = message;
    kind = ModelKind::Failed;
    errorCode = modelErrorNumber(message);
    state = LoadState::Failed;
}

std::shared_ptr<const kitmodels::KitModelSet> ModelSlot::modelSet() const
{
    const std::scoped_lock lock(mutex);
    // During a load this is still the previous model's set, because the old model is dropped only
    // when the load ends.
    return model ? model->modelSet : nullptr;
}

std::string ModelSlot::errorText() const
{
    const std::scoped_lock lock(mutex);
    return failure;
}

} // namespace bt6::kitsense
