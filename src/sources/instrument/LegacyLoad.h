#pragma once

#include "sources/instrument/InstrumentLoad.h"

namespace bt6::fmt {
struct LegacyQub;
} // namespace bt6::fmt

namespace bt6::sources {

/// Builds an instrument from a legacy set's record, streaming its audio from the file. One load builds one
/// instrument; the record must outlive it.
class LegacyLoad : InstrumentLoad {
public:
    LegacyLoad(const fmt::LegacyQub& record, const std::string& path, int sampleRate);

    Instrument::LoadResult run();

private:
    void copyChannels();
    void copySamples();
    Step loadAudio();

    const fmt::LegacyQub& legacy;
};

} // namespace bt6::sources
