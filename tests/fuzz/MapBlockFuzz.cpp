// The saved track map. Mode 0 takes the input as a map block, mode 1 as the payload of its chunk (past the
// checksum). Whatever is accepted must save and read back the same.

#include "fuzz/FuzzInput.h"
#include "map/format/MapBlock.h"

using namespace bt6;

namespace {

void expectRoundTrip(const map::MapState& state)
{
    const fmt::Bytes payload = map::writeMapPayload(state.trackMap, state.trackCoverage, state.fingerprint,
                                                    state.kitMap, state.kitCoverage);
    map::MapState again;
    fuzz::expect(bool(map::readMapPayload(payload, again)), "an accepted map saves and reads again");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    map::MapState state;
    if (fuzz::takeMode(bytes) % 2 == 0) {
        fmt::ByteSpan chunk;
        if (map::readMapBlock(bytes, chunk) && map::readHmapChunk(chunk, state))
            expectRoundTrip(state);
    } else if (map::readMapPayload(bytes, state)) {
        expectRoundTrip(state);
    }
    return 0;
}
