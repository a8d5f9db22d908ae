/*
 * Reads and writes checkpoints: a magic number, then records of id, bytes per value, rank,
 * dimensions and values until the file ends. Reading accepts 16-bit and 32-bit floats but holds
 * both as float, and writing puts out 32-bit only. Damaged content and failed file access both end
 * in a runtime_error.
 */
#include "weights/Checkpoint.h"

#include "core/bytes/ByteCursor.h"
#include "platform/FileReplace.h"

#include <filesystem>
#include <numeric>
#include <stdexcept>

namespace bt6::weights {

namespace {

constexpr std::uint32_t magic = fmt::fourCc("BTCK");
constexpr std::uint32_t mostDimensions = 8;

void check(bool condition)
{
    if (!condition)
        throw std::runtime_error("damaged checkpoint");
}

Tensor readTensor(fmt::ByteCursor& in)
{
    const auto bytesPerValue = in.u32();
    const auto rank = in.u32();
    check((bytesPerValue == sizeof(_Float16) || bytesPerValue == sizeof(float)) && rank >= 1 && rank <= mostDimensions);

    std::vector<int> shape(rank);
    std::size_t bytes = bytesPerValue;
    for (int& dimension : shape) {
        dimension = in.i32();
        // Dividing instead of multiplying avoids overflow and stops a bad size before memory is
        // allocated. With 100 bytes left and 4-byte values, a last dimension of 25 passes and 26
        // fails.
        check(dimension > 0 && static_cast<std::size_t>(dimension) <= in.remaining() / bytes);
        bytes *= static_cast<std::size_t>(dimension);
    }

    Tensor tensor(shape);
    for (float& value : tensor.values)
        value = bytesPerValue == sizeof(float) ? in.f32() : static_cast<float>(std::bit_cast<_Float16>(in.u16()));
    return tensor;
}

} // namespace

// `values` is sized from the member `shape`, which is declared first and so already filled; the
// parameter has been moved from by then.
Tensor::Tensor(std::vector<int> dimensions, float fill)
    : shape(std::move(dimensions)),
      values(std::accumulate(shape.begin(), shape.end(), std::size_t{1}, std::multiplies<>()), fill)
{}

Tensor Tensor::of(std::vector<float> list)
{
    Tensor tensor;
    // The size must be taken before the list is moved away.
    tensor.shape = {static_cast<int>(list.size())};
    tensor.values = std::move(list);
    return tensor;
}

Checkpoint readCheckpoint(const std::string& path)
{
    const fmt::Bytes bytes = readFile(path);
    fmt::ByteCursor in(bytes);
    check(in.u32() == magic);

    Checkpoint checkpoint;
    while (in.remaining() > 0) {
        const auto id = in.u32();
        // A repeated id replaces the earlier tensor. A file with nothing after the magic gives an
        // empty checkpoint.
        checkpoint[id] = readTensor(in);
    }
    check(in.ok());
    return checkpoint;
}

void writeCheckpoint(const std::string& path, const Checkpoint& checkpoint)
{
    fmt::Bytes out;
    fmt::putU32LE(out, magic);
    for (const auto& [id, tensor] : checkpoint) {
        fmt::putU32LE(out, id);
        fmt::putU32LE(out, sizeof(float));
        fmt::putU32LE(out, static_cast<std::uint32_t>(tensor.shape.size()));
        for (const int dimension : tensor.shape)
            fmt::putI32LE(out, dimension);
        putFloats(out, tensor.values);
    }
    writeFile(path, out);
}

fmt::Bytes readFile(const std::string& path)
{
    fmt::Bytes bytes;
    if (!fs::readWholeFile(path, bytes))
        throw std::runtime_error("cannot read " + path);
    return bytes;
}

void writeFile(const std::string& path, fmt::ByteSpan bytes)
{
    // A bare file name has no parent path, so it is made absolute first.
    std::filesystem::create_directories(std::filesystem::absolute(path).parent_path());
    if (!fs::replaceContent(path, bytes))
        throw std::runtime_error("cannot write " + path);
}

// Copies the floats as they lie in memory, without converting their byte order.
void putFloats(fmt::Bytes& out, std::span<const float> values)
{
    fmt::putBytes(out, {reinterpret_cast<const std::uint8_t*>(values.data()), values.size_bytes()});
}

} // namespace bt6::weights
