#pragma once

#include "format/model/Qub6Model.h"
#include "rooms/MatchTypes.h"
#include "rooms/NameParsing.h"

// The two builders of a matcher's input, and the direct samples that a room's pair menu offers. The caller's
// thread (the message thread in both uses).
namespace bt6::rooms {

/// Layer uid -> channel: 0 direct, 1 to 3 a room, -1 no role.
using LayerChannels = std::map<std::uint64_t, std::int32_t>;

/// The channel of each layer of a model, from its slot.
LayerChannels layerChannelsOf(const fmt::Qub6Model& model);

MatchInput inputFromModel(const fmt::Qub6Model& model, const LayerChannels& channels);

/// What the set editor knows of the samples that it is editing.
struct EditorSamples {
    struct Sample {
        Uid uid = 0;
        std::string name;
        std::int32_t articulation = 0; ///< position among `articulations`
        std::int32_t layer = 0;        ///< position among `layerChannels`
        Partners partners{};           ///< stored room partners, of a direct sample
    };
    struct Articulation {
        std::uint64_t group = 1;
        std::int32_t filePosition = -1; ///< of the opened file's articulation that it came from; -1 when new
    };

    std::vector<Sample> samples; ///< the current record of each uid, in model order
    std::vector<Articulation> articulations;
    std::map<Uid, Uid> partners; ///< room -> direct, the user's pairings; 0 is no partner
    std::vector<std::int32_t> layerChannels;
};

/// `opened` is the model of the file that the editor opened, if any. The caller copies its held rooms in.
MatchInput inputFromEditor(const EditorSamples& editor, const fmt::Qub6Model* opened);

Words nameWordTexts(std::string_view name, const Words* fragment);

/// Every direct sample of the room's group: its pairs first, then its pending candidates, then by likeness.
std::vector<Uid> pairMenuCandidates(const MatchResult& result, const MatchInput& input, Uid room);

} // namespace bt6::rooms
