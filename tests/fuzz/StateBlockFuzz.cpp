// The plug-in's saved state. Mode 0 takes the input as a whole block. Mode 1 keeps the frames right: the next byte
// picks a chunk of a block in which every chunk is present, and the rest becomes its payload.

#include "fuzz/FuzzInput.h"
#include "state/BusySession.h"
#include "state/StateBlock.h"
#include "state/block/ChunkFrame.h"

using namespace bt6;

namespace {

struct Block {
    fmt::Bytes header;
    std::vector<state::Chunk> chunks;
    fmt::Bytes bytes;
};

const Block& busyBlock()
{
    static const Block block = [] {
        Block made{.bytes = state::writeStateBlock(*state::busySession())};
        fmt::ByteSpan chunks;
        (void)state::readBlock(made.bytes, 3, chunks);
        made.header.assign(made.bytes.begin(), made.bytes.end() - static_cast<std::ptrdiff_t>(chunks.size()));
        for (fmt::ByteSpan rest = chunks; !rest.empty(); rest = rest.subspan(made.chunks.back().framed.size()))
            if (!state::readChunk(rest, made.chunks.emplace_back()))
                break;
        return made;
    }();
    return block;
}

fmt::Bytes forged(fuzz::Input bytes)
{
    const Block& busy = busyBlock();
    const std::size_t victim = fuzz::takeMode(bytes) % busy.chunks.size();
    fmt::Bytes chunks;
    for (std::size_t i = 0; i < busy.chunks.size(); ++i)
        fmt::putBytes(chunks, i == victim ? state::frameChunk(busy.chunks[i].tag, bytes) : fmt::Bytes(
                                                busy.chunks[i].framed.begin(), busy.chunks[i].framed.end()));
    return state::frameBlock(3, chunks);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    state::SessionState session;
    if (fuzz::takeMode(bytes) % 2 == 0) {
        (void)state::readStateBlock(bytes, session);
    } else if (state::readStateBlock(forged(bytes), session)) {
        // What was accepted must save and read back.
        state::SessionState again;
        fuzz::expect(bool(state::readStateBlock(state::writeStateBlock(session), again)),
                     "an accepted state saves and reads again");
    }
    return 0;
}
