/*
 * Passes reads on to a MemorySampleSource that can be dropped and later rebuilt by the loader.
 * Geometry and model are taken at construction and stay, so questions about length, channels or
 * rate need neither the lock nor a reload. The mutex guards the resident audio, the retain count
 * and the last error.
 */
#include "sources/readers/ResidentAudioSource.h"

namespace bt6::fmt {

// `setModel` is declared before `resident`, so it is initialised from `first` before that pointer
// is moved away.
ResidentAudioSource::ResidentAudioSource(std::shared_ptr<MemorySampleSource> first, Loader reloader)
    : loader(std::move(reloader)), setModel(first ? first->sharedModel() : std::make_shared<const Qub6Model>()),
      resident(std::move(first))
{
    for (std::uint32_t sample = 0; resident && sample < resident->sampleCount(); ++sample)
        geometry.push_back(resident->geometry(sample));
}

stream::TailReader::ReadStatus ResidentAudioSource::read(std::uint32_t sample, std::uint64_t first, std::uint32_t count,
                                                         stream::ChannelSpan destination)
{
    // This shared pointer keeps the audio alive through the read, even if another thread releases
    // the source meanwhile.
    const Loaded audio = acquire();
    if (!audio)
        return {Status::Failed, 0};
    return (*audio)->read(sample, first, count, destination);
}

std::uint64_t ResidentAudioSource::numFrames(std::uint32_t sample) const
{
    return sample < geometry.size() ? geometry[sample].frames : 0;
}

std::uint32_t ResidentAudioSource::numChannels(std::uint32_t sample) const
{
    return sample < geometry.size() ? geometry[sample].channels : 0;
}

std::uint32_t ResidentAudioSource::sampleRate(std::uint32_t sample) const
{
    return sample < geometry.size() ? geometry[sample].sample_rate : 0;
}

void ResidentAudioSource::retain()
{
    const std::scoped_lock lock(mutex);
    ++retainCount;
}

void ResidentAudioSource::release()
{
    const std::scoped_lock lock(mutex);
    if (retainCount > 0)
        --retainCount;
    // The count starts at 0 with the audio resident, so a release without a retain drops it too,
    // and the count never goes negative.
    if (retainCount == 0)
        resident.reset();
}

ResidentAudioSource::Loaded ResidentAudioSource::acquire()
{
    const std::scoped_lock lock(mutex);
    if (resident)
        return resident;
    // The loader runs under the lock, so it must not call back into the locking methods here.
    // Without a retain the reloaded audio is not stored and lives only as long as the caller's
    // copy.
    Loaded loaded = reload();
    if (!loaded)
        reloadError = loaded.error();
    else if (retainCount > 0)
        resident = *loaded;
    return loaded;
}

Error ResidentAudioSource::lastError() const
{
    const std::scoped_lock lock(mutex);
    return reloadError;
}

ResidentAudioSource::Loaded ResidentAudioSource::reload()
{
    if (!loader)
        return Error{ErrorCode::ReadIo, "plain audio not resident"};
    BT6_TRY_VALUE(audio, loader());
    // The sample count must be the same as before, since `geometry` is still indexed by the same
    // sample numbers.
    if (!audio || audio->sampleCount() != geometry.size())
        return Error{ErrorCode::ReadIo, "plain audio changed"};
    return audio;
}

} // namespace bt6::fmt
