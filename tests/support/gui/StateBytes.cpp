/*
 * Builds saved states as raw bytes and cuts single chunks out of them again. Each chunk builder
 * assembles a payload that begins with a version and hands it to frameChunk, which pads it and
 * puts a header before it and a checksum behind it. stateOf joins framed chunks behind one block
 * header, and findChunk walks that same layout from header to header.
 */
#include "support/gui/StateBytes.h"

namespace bt6::test {
namespace {

constexpr std::size_t blockHeaderBytes = 16, chunkHeaderBytes = 24, checksumBytes = 4, payloadAlignment = 16;
constexpr int lanes = 6;

/// Little-endian, like the machines that run the tests.
template <typename Number>
std::string bytesOf(Number value)
{
    return {reinterpret_cast<const char*>(&value), sizeof value};
}

std::string countedText(const std::string& text)
{
    return bytesOf(static_cast<std::uint16_t>(text.size())) + text;
}

std::string version1()
{
    return bytesOf<std::uint16_t>(1) + bytesOf<std::uint16_t>(0);
}

std::uint32_t castagnoli(std::string_view bytes)
{
    std::uint32_t crc = ~0u;
    for (const unsigned char byte : bytes) {
        // The low bit goes out first, so the polynomial stands here in its bit-reversed form.
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc >> 1 ^ (crc & 1 ? 0x82F63B78 : 0);
    }
    return ~crc;
}

} // namespace

Chunk frameChunk(std::string_view tag, std::string payload)
{
    // Pads with zero bytes to a multiple of 16: 20 bytes become (20 + 15) / 16 * 16 = 32, while 0
    // and 32 stay as they are. The header then gives the padded size.
    payload.resize((payload.size() + payloadAlignment - 1) / payloadAlignment * payloadAlignment);
    const auto body = std::string(tag) + bytesOf<std::uint32_t>(1) + bytesOf<std::uint64_t>(payload.size()) +
                      bytesOf<std::uint64_t>(0) + payload;
    return body + bytesOf(castagnoli(body));
}

Chunk laneSetsChunk(const std::map<int, std::string>& paths)
{
    auto payload = version1();
    // Every lane gets a record; one without a path has a false flag and a zero-length text.
    for (int lane = 0; lane < lanes; ++lane)
        payload += bytesOf(paths.contains(lane)) + countedText(paths.contains(lane) ? paths.at(lane) : "") +
                   bytesOf<std::uint64_t>(0);
    return frameChunk("QUBL", payload);
}

Chunk currentLaneChunk(int lane)
{
    return frameChunk("ILAN", version1() + bytesOf(true) + bytesOf(static_cast<std::uint8_t>(lane)));
}

Chunk parametersChunk(const std::map<std::string, float>& values)
{
    auto payload = version1() + bytesOf(static_cast<std::uint32_t>(values.size()));
    for (const auto& [id, value] : values)
        payload += countedText(id) + bytesOf(value);
    return frameChunk("PRM6", payload);
}

juce::MemoryBlock stateOf(const std::vector<Chunk>& chunks)
{
    const auto payload = std::accumulate(chunks.begin(), chunks.end(), std::string());
    const auto block = "BT6S" + bytesOf<std::uint32_t>(3) + bytesOf<std::uint64_t>(payload.size()) + payload;
    return {block.data(), block.size()};
}

Chunk findChunk(const juce::MemoryBlock& state, std::string_view tag)
{
    auto rest = std::string_view(state.begin(), state.getSize()).substr(blockHeaderBytes);
    while (rest.size() >= chunkHeaderBytes) {
        // The payload size sits 8 bytes into the header, so a payload of 32 bytes makes a step of
        // 24 + 32 + 4 = 60.
        const auto size = chunkHeaderBytes + juce::ByteOrder::littleEndianInt64(rest.data() + 8) + checksumBytes;
        if (rest.starts_with(tag))
            return Chunk(rest.substr(0, size));
        rest.remove_prefix(std::min<std::size_t>(size, rest.size()));
    }
    return {};
}

} // namespace bt6::test
