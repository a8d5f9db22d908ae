/*
 * Maps a file path and sample rate to weak pointers, so an impulse or bank can be found again only
 * while some caller still holds the shared pointer to it.
 */
#include "dsp/reverb/IrCache.h"

namespace bt6::reverb {
namespace {

template <class Entries>
auto findLive(const Entries& entries, const std::string& path, int rate)
{
    const auto found = entries.find({path, rate});
    // An expired entry locks to null, the same answer as a missing one.
    return found != entries.end() ? found->second.lock() : nullptr;
}

} // namespace

IrLookup IrCache::getIr(const std::string& path, int rate)
{
    if (auto held = findLive(irs, path, rate))
        return {.ir = std::move(held)};

    const auto file = readIr(path);
    // A failed read stores nothing, so the next request tries the file again.
    if (!file)
        return {.error = file.error().message};

    auto ir = std::make_shared<const ResampledIr>(
        ResampledMorphBank::resampleItem(file->left, file->right, file->sampleRate, rate));
    prune();
    irs[{path, rate}] = ir;
    return {.ir = std::move(ir)};
}

std::shared_ptr<const ResampledMorphBank> IrCache::findBank(const std::string& path, int rate) const
{
    return findLive(banks, path, rate);
}

void IrCache::storeBank(const std::string& path, int rate, const std::shared_ptr<const ResampledMorphBank>& bank)
{
    prune();
    // Replaces a bank still held under this key; its holders keep theirs.
    banks[{path, rate}] = bank;
}

void IrCache::prune()
{
    const auto isExpired = [](const auto& entry) { return entry.second.expired(); };
    std::erase_if(irs, isExpired);
    std::erase_if(banks, isExpired);
}

} // namespace bt6::reverb
