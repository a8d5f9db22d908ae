#pragma once

#include "core/Result.h"
#include "dsp/reverb/ResampledIr.h"

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace bt6::fmt {

/// A stereo impulse response as its file has it.
struct IrWav {
    std::vector<float> left;
    std::vector<float> right;
    int sampleRate = 0;
};

} // namespace bt6::fmt

namespace bt6::reverb {

/// The impulse, or the reader's message.
struct IrLookup {
    std::shared_ptr<const ResampledIr> ir;
    std::string error;
};

/// Lets everyone who uses one file at one rate share one converted copy. It keeps nothing alive by itself.
/// One thread at a time; what it hands out may go to any.
class IrCache {
public:
    using IrReader = std::function<fmt::Result<fmt::IrWav>(const std::string& path)>;

    explicit IrCache(IrReader reader) : readIr(std::move(reader)) {}

    /// Reads and converts the file unless someone still holds it at this rate.
    IrLookup getIr(const std::string& path, int rate);

    /// Null unless someone still holds the bank that was stored for this file and rate.
    std::shared_ptr<const ResampledMorphBank> findBank(const std::string& path, int rate) const;
    void storeBank(const std::string& path, int rate, const std::shared_ptr<const ResampledMorphBank>& bank);

    /// Forgets the entries that nobody holds any more.
    void prune();

private:
    template <class Data>
    using Entries = std::map<std::pair<std::string, int>, std::weak_ptr<const Data>>;

    IrReader readIr;
    Entries<ResampledIr> irs;
    Entries<ResampledMorphBank> banks;
};

} // namespace bt6::reverb
