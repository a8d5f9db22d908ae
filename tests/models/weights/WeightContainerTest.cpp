/*
 * Writes small weight files, reads them back and checks that good ones return the same values and
 * that each kind of broken one gives its own error number. A file is made in two steps: the body
 * is laid out with its row order and manifest, then sealed in chunks behind a header. The tests
 * step in between or change the sealed bytes, depending on which check they aim at. All of them
 * write to the same scratch path, so an opened file replaces the one before.
 */
#include "models/weights/WeightContainer.h"
#include "dsp/math/Rng.h"
#include "models/ModelFixtures.h"
#include "models/ModelFormat.h"
#include "models/weights/RowOrder.h"
#include "models/weights/TensorManifest.h"
#include "support/PrivateHome.h"
#include "weights/ContainerWriter.h"
#include "weights/SeparatorModels.h"

#include <gtest/gtest.h>

#include <ranges>

namespace bt6::kitsense {
namespace {

using namespace test;
using weights::Tensor;

constexpr std::size_t headerBytes = 128;
constexpr std::size_t sealedChunk = 16 + format::container::chunkSize;

// Read before any test runs, and so before the last test changes the environment.
const WeightKeys keys = WeightKeys::fromSettings();

weights::Checkpoint smallModel()
{
    // Tensors 3 and 9 have the same shape, so they can trade places. Tensor 3 also has one value
    // for each of the 64 rows of tensor 2 and is stored in that order. Tensor 4 has only 15 rows
    // and gets no row order.
    weights::Checkpoint model{{2, Tensor({64, 16})}, {3, Tensor({64})}, {4, Tensor({15, 16})}, {9, Tensor({64})}};
    weights::perturb(model, 1);
    return model;
}

fmt::Bytes sealed(const weights::Checkpoint& model, fmt::Bytes extra = {})
{
    // The parts are separate functions so that other tests can keep the body, or seal one that the
    // layout would not produce.
    return weights::sealContainer(weights::layOutContainer(model, std::move(extra), keys), keys);
}

WeightContainer open(const fmt::Bytes& file, const WeightKeys& withKeys = keys)
{
    weights::writeFile(scratchPath("weights.rsk"), file);
    return readWeightContainer(scratchPath("weights.rsk"), withKeys);
}

int errorOf(const fmt::Bytes& file, const WeightKeys& withKeys = keys)
{
    // Gives 0 when the file opens without an error, which the tests below rely on.
    return modelErrorOf([&] { open(file, withKeys); });
}

/// A tensor's values with its rows in logical order.
std::vector<float> logical(WeightStore& store, std::uint32_t id, std::uint32_t rowOwner)
{
    const auto stored = store.values(store.tensor(id));
    const auto rows = store.rowMap(rowOwner);
    std::vector<float> values(stored.begin(), stored.end());
    // `rows[row]` says where a logical row is stored. Tensor 2 moves 1024 / 64 = 16 values at a
    // time and tensor 3 a single one. With an empty map the loop does nothing and the values stay
    // as stored.
    for (std::size_t row = 0; row < rows.size(); ++row) {
        const std::size_t length = stored.size() / rows.size();
        std::copy_n(&stored[rows[row] * length], length, &values[row * length]);
    }
    return values;
}

TEST(WeightContainer, GivesBackTensorsAndPayloadAcrossChunksAndAfterRelocation)
{
    const auto model = smallModel();
    // More than one chunk long, so the payload crosses a chunk border wherever it begins. The
    // different last byte shows up a lost or repeated end.
    fmt::Bytes extra(format::container::chunkSize + 5, 7);
    extra.back() = 9;
    auto [store, readExtra] = open(sealed(model, extra));

    EXPECT_TRUE(std::ranges::equal(readExtra, extra));
    // The stored order must differ from the model's, or the check through `logical` would prove
    // nothing about row maps.
    EXPECT_FALSE(std::ranges::equal(store.values(store.tensor(2)), model.at(2).values));
    EXPECT_TRUE(store.rowMap(3).empty() && store.rowMap(4).empty());

    const auto offsetBefore = store.tensor(9).offset;
    ASSERT_TRUE(relocateEqualTensors(store));
    // Tensor 3 now lies where 9 was. The values have to move along with the offsets, which the
    // loop below confirms for every tensor.
    EXPECT_EQ(store.tensor(3).offset, offsetBefore);
    // Tensor 3 is read with the row map of tensor 2, as it has none of its own.
    for (const auto& [id, tensor] : model)
        EXPECT_EQ(logical(store, id, id == 3 ? 2 : id), tensor.values) << id;
}

TEST(WeightContainer, OpensWithAnIndependentDecryption)
{
    fmt::Bytes extra(format::container::chunkSize, 3);
    const auto body = weights::layOutContainer(smallModel(), extra, keys);
    weights::writeFile(scratchPath("weights.rsk"), weights::sealContainer(body, keys));
    // The script reads the file without the C++ reader, so a mistake that writer and reader share
    // would still be noticed. Its exit status must be 0 before the output is worth comparing.
    ASSERT_EQ(std::system(("/usr/bin/python3 '" + sourcePath("tests/models/weights/open_container.py") + "' '" +
                           scratchPath("weights.rsk") + "' > '" + scratchPath("body") + "'")
                              .c_str()),
              0);

    // The body is the weights, the manifest and the extra payload, in this order and with nothing
    // between them.
    fmt::Bytes expected = body.weights;
    fmt::putText(expected, body.manifest);
    fmt::putBytes(expected, extra);
    EXPECT_TRUE(weights::readFile(scratchPath("body")) == expected);
}

TEST(WeightContainer, TellsAWrongKeyFromDamage)
{
    // Three chunks of payload ensure that the second and third chunk are full, so the two can be
    // swapped without changing the length.
    const fmt::Bytes file = sealed(smallModel(), fmt::Bytes(3 * format::container::chunkSize));

    WeightKeys otherKeys = keys;
    // A single changed bit in the key gives an error of its own, so wrong settings are not
    // mistaken for a broken file.
    otherKeys.contentKey[0] ^= 1;
    EXPECT_EQ(errorOf(file, otherKeys), 7020);

    fmt::Bytes swapped = file;
    const auto second = swapped.begin() + headerBytes + sealedChunk;
    // Both chunks are intact and only their places are wrong, so the check must cover the position
    // as well as the content.
    std::swap_ranges(second, second + sealedChunk, second + sealedChunk);
    EXPECT_EQ(errorOf(swapped), 7023);

    fmt::Bytes longer = file;
    longer.push_back(0);
    EXPECT_EQ(errorOf(longer), 7016);
    // One byte too few differs from one too many, and 127 bytes are not even a whole header.
    EXPECT_EQ(errorOf({file.begin(), file.end() - 1}), 7015);
    EXPECT_EQ(errorOf({file.begin(), file.begin() + 127}), 7001);
    EXPECT_EQ(modelErrorOf([] { readWeightContainer(scratchPath("missing"), keys); }), 7000);
}

TEST(WeightContainer, NamesTheHeaderRuleThatIsBroken)
{
    struct Case {
        std::size_t offset;
        std::uint8_t value;
        int error;
    };
    const fmt::Bytes file = sealed(smallModel());
    // Each case changes one byte of a good header, so the rules that are checked earlier still
    // hold. Byte 12 breaks four different rules depending on its value. Byte 30 breaks none of
    // them and is noticed only as damage, with the same error as the swapped chunks.
    for (const auto& [offset, value, error] : std::initializer_list<Case>{{0, 'X', 7002},
                                                                          {8, 3, 7003},
                                                                          {82, 0x20, 7004},
                                                                          {92, 1, 7005},
                                                                          {103, 2, 7006},
                                                                          {111, 2, 7006},
                                                                          {119, 5, 7007},
                                                                          {96, 1, 7008},
                                                                          {12, 0x1B, 7009},
                                                                          {12, 0x0A, 7010},
                                                                          {12, 0x1E, 7011},
                                                                          {127, 1, 7012},
                                                                          {84, 2, 7013},
                                                                          {12, 0x16, 7221},
                                                                          {30, 1, 7023}}) {
        fmt::Bytes changed = file;
        changed[offset] = value;
        EXPECT_EQ(errorOf(changed), error) << offset;
    }
}

TEST(WeightContainer, RefusesEveryMutatedFileAndSurvivesEveryMutatedManifest)
{
    const auto body = weights::layOutContainer(smallModel(), {}, keys);
    const fmt::Bytes file = weights::sealContainer(body, keys);
    // The fixed state repeats the same mutations in every run, so a failure can be found again.
    dsp::Rng random{.state = 5};
    for (std::size_t i = 0; i < 200; ++i) {
        fmt::Bytes changed = file;
        // The first 128 rounds change each header byte once, the others a byte anywhere. The mask
        // is between 1 and 255, never 0, so the file really differs each time.
        changed[i < headerBytes ? i : random.next() % file.size()] ^=
            static_cast<std::uint8_t>(1 + random.next() % 255);
        EXPECT_NE(errorOf(changed), 0) << i;
    }

    for (int i = 0; i < 3000; ++i) {
        std::string manifest = body.manifest;
        // Inserts 1, 10 or 19 copies of one character. The long runs make numbers too large for
        // their type, while blanks and signs shift or break the fields.
        manifest.insert(random.next() % manifest.size(), 1 + random.next() % 3 * 9, "0189 -x"[random.next() % 7]);
        // A refusal is fine here and its number is ignored. What is accepted must stay within the
        // weights, which are counted in floats of four bytes.
        modelErrorOf([&] {
            parseTensorManifest(manifest, body.weights.size() / 4);
            for (const auto& [id, view] : buildTensorTable(manifest, body.weights.size() / 4))
                EXPECT_LE(view.offset + view.count, body.weights.size() / 4) << manifest;
        });
    }
}

TEST(WeightContainer, NamesTheManifestRuleThatIsBroken)
{
    // An entry is the id, the offset in bytes, the count of floats, the number of dimensions and
    // the dimensions. In the first case 256 floats end at byte 1024, where the next 4 begin, which
    // fills all 260. Leading zeros and a plus sign are allowed.
    const std::pair<const char*, int> cases[] = {{"01 0 256 2 16 16  +2 1024 4 1 4", 0},
                                                 {"1 0 260", 7150},
                                                 {"1 2 260 1 260", 7151},
                                                 {"1 0 0 1 260", 7152},
                                                 {"1 0 260 9 260", 7153},
                                                 {"1 0 260 2 260", 7154},
                                                 {"1 0 260 2 -2 -130", 7155},
                                                 {"1 0 260 2 2 131", 7156},
                                                 {"1 0 4 1 4  1 16 256 1 256", 7157},
                                                 {"1 4 260 1 260", 7158},
                                                 {"1 0 5 1 5  2 16 256 1 256", 7159},
                                                 {"00000000001 0 260 2 10 26", 7160},
                                                 {"4294967296 0 260 2 10 26", 7161},
                                                 {"-1 0 260 1 260", 7108},
                                                 {"1 0 4 1 4  01 16 256 1 256", 7117},
                                                 {"", 7118},
                                                 {"1 0 3 1 3  2 16 256 1 256", 7119},
                                                 {"1 0 259 1 259", 7120}};
    for (const auto& [manifest, error] : cases)
        EXPECT_EQ(errorOf(weights::sealContainer({fmt::Bytes(260 * 4), manifest}, keys)), error) << manifest;
}

TEST(RowOrder, MovesOneRowInEightAndAtLeastTwo)
{
    // An eighth of 15 rows would be one, but a row cannot move without taking another's place, so
    // two is the least. A single row has nowhere to go, and 256 / 8 gives 32.
    for (const auto& [rows, moved] : {std::pair{1, 0}, {2, 2}, {15, 2}, {256, 32}}) {
        auto map = makeRowMap(12345, rows);
        int outOfPlace = 0;
        for (int row = 0; row < rows; ++row)
            outOfPlace += map[row] != row;
        EXPECT_EQ(outOfPlace, moved);
        std::ranges::sort(map);
        // Sorted, the map must be 0 to rows - 1. A row named twice would lose another one's
        // weights.
        EXPECT_TRUE(std::ranges::equal(map, std::views::iota(0, rows)));
    }
}

TEST(WeightKeys, ComeFromTheSettingsWhenThoseAreWellFormed)
{
    // 64 hex digits make 32 bytes, and upper and lower case may be mixed. The row key has the
    // right length but is not hex, so it must be ignored.
    setenv("BT6_WEIGHTS_CONTENT_KEY", (std::string(62, '0') + "aF").c_str(), 1);
    setenv("BT6_WEIGHTS_ROW_KEY", std::string(64, 'x').c_str(), 1);
    const auto set = WeightKeys::fromSettings();
    // Removed before the checks, so that the settings do not reach tests that run later.
    unsetenv("BT6_WEIGHTS_CONTENT_KEY");
    unsetenv("BT6_WEIGHTS_ROW_KEY");

    WeightKeys::Key expected{};
    expected.back() = 0xAF;
    EXPECT_EQ(set.contentKey, expected);
    // The malformed setting leaves the row key as it was read at the start of the program.
    EXPECT_EQ(set.rowKey, keys.rowKey);
}

} // namespace
} // namespace bt6::kitsense
