#pragma once

#include "format/Qub6ReaderPolicy.h"
#include "format/model/Qub6Model.h"
#include "sources/instrument/InstrumentLoad.h"
#include "sources/readers/SampleRegionReader.h"

#include <map>

namespace bt6::fmt {
class ResidentAudioSource;
} // namespace bt6::fmt

namespace bt6::sources {

/// Builds an instrument from the tables of a version-6 set and the audio of one source: the file itself, streamed,
/// or audio that memory holds. One load builds one instrument.
class Qub6Load : InstrumentLoad {
public:
    Qub6Load(const fmt::Qub6Model& setModel, std::vector<std::string> warnings, const std::string& path,
             int sampleRate);

    /// Streams from the file at the load's path, which it opens with `policy`.
    Instrument::LoadResult streamFromFile(const fmt::Qub6ReaderPolicy& policy);

    Instrument::LoadResult playFromMemory(const std::shared_ptr<fmt::ResidentAudioSource>& source);

private:
    using Region = stream::SampleRegionReader::Region;

    Step readTables();
    Step numberSamples();
    Step readImpulses(std::vector<float>& impulses) const;
    void readDrumType();
    void readChannels();
    void readArticulationNames();
    void placeSamples(const std::vector<float>& impulses);
    void linkRooms();

    /// `decodedFrames` tells how much of a sample the source has in memory anyway; the heads take all of that.
    template <class Source>
    Step loadAudio(Source& source, std::size_t sourceCount,
                   const std::function<std::uint64_t(std::uint32_t)>& decodedFrames);

    /// Also measures the peaks that the set cannot know, and puts a region reader in front if one is needed.
    Step findRegions(stream::TailReader& source, std::vector<Region>& regions);
    bool measurePeak(stream::TailReader& source, std::uint32_t sample, Region region);

    const fmt::Qub6Model& model;
    std::map<std::uint64_t, int> numberOfUid;
};

} // namespace bt6::sources
