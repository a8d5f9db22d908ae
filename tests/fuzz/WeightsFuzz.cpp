// Kit mode's model files. Mode 0 takes the input as a whole weights container. Mode 1 seals it with the keys of the
// settings, as anyone who has the program could: the input holds the sections in the clear, each after its 32-bit
// length. Mode 2 takes it as a kit-sense payload. Every failure must be a model error.

#include "core/bytes/ByteCursor.h"
#include "fuzz/FuzzInput.h"
#include "models/ModelError.h"
#include "models/kitsense/KitModel.h"
#include "models/weights/WeightContainer.h"
#include "weights/ContainerWriter.h"

#include <stdexcept>

using namespace bt6;

namespace {

const kitsense::WeightKeys& keys()
{
    static const kitsense::WeightKeys settings = kitsense::WeightKeys::fromSettings();
    return settings;
}

weights::ContainerBody bodyOf(fuzz::Input bytes)
{
    fmt::ByteCursor in(bytes);
    weights::ContainerBody body;
    const fmt::ByteSpan weights = in.bytes(std::min<std::size_t>(in.u32(), in.remaining()));
    body.weights.assign(weights.begin(), weights.end());
    const fmt::ByteSpan manifest = in.bytes(std::min<std::size_t>(in.u32(), in.remaining()));
    body.manifest.assign(manifest.begin(), manifest.end());
    const fmt::ByteSpan extra = in.bytes(in.remaining());
    body.extra.assign(extra.begin(), extra.end());
    return body;
}

void readContainer(const fmt::Bytes& file)
{
    kitsense::WeightContainer container = kitsense::readWeightContainer(fuzz::fileOf(file, "weights.rsk"), keys());
    if (!container.extra.empty())
        (void)kitsense::KitModel::load(std::move(container.extra), "no such file");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::Input bytes{data, size};
    try {
        switch (fuzz::takeMode(bytes) % 3) {
        case 0: readContainer({bytes.begin(), bytes.end()}); break;
        case 1: readContainer(weights::sealContainer(bodyOf(bytes), keys())); break;
        default: (void)kitsense::KitModel::load({bytes.begin(), bytes.end()}, "no such file"); break;
        }
    } catch (const std::runtime_error& error) {
        fuzz::expect(kitsense::modelErrorNumber(error.what()) != 0, "every failure is a model error");
    }
    return 0;
}
