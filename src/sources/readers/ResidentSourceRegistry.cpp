/*
 * Lets users of one path share a single source, through a map of weak pointers behind one mutex.
 */
#include "sources/readers/ResidentSourceRegistry.h"

namespace bt6::sources {

ResidentSourceRegistry& ResidentSourceRegistry::shared()
{
    static ResidentSourceRegistry registry;
    return registry;
}

std::shared_ptr<fmt::ResidentAudioSource> ResidentSourceRegistry::findResidentSource(const std::string& setPath) const
{
    const std::scoped_lock lock(mutex);
    const auto found = sources.find(setPath);
    return found == sources.end() ? nullptr : found->second.lock();
}

std::shared_ptr<fmt::ResidentAudioSource> ResidentSourceRegistry::add(const std::string& setPath,
                                                                      std::shared_ptr<fmt::ResidentAudioSource> source)
{
    const std::scoped_lock lock(mutex);
    // Dead entries are cleared out here and not on lookup, so the map does not keep growing with
    // paths no longer in use.
    std::erase_if(sources, [](const auto& entry) { return entry.second.expired(); });
    auto& entry = sources[setPath];
    // Check and insertion share one lock, so two threads that both found nothing before end up
    // with the same source.
    if (auto earlier = entry.lock())
        return earlier;
    entry = source;
    return source;
}

} // namespace bt6::sources
