#include "models/modelset/KitModelSet.h"

#include "models/ModelFormat.h"
#include "models/modelset/FrameNetworkReader.h"

#include <cmath>

namespace bt6::kitsense::kitmodels {

namespace {

using Node = dsp::TreeEnsemble::Node;
using FeatureOrder = std::vector<std::uint8_t>;

constexpr int mostTreesPerEnsemble = 4096;
constexpr int mostNodesPerTree = 4096;
constexpr int mostTrees = 100'000;
constexpr int mostNodes = 4'000'000;

/// Reads a run of ensembles that share one limit on their size.
class EnsembleReader {
public:
    enum class Thresholds { ZeroToOne, BetweenZeroAndOne };

    EnsembleReader(SectionReader& section, ShuffleStream& shuffle, Thresholds allowed) noexcept
        : in(section), random(shuffle), thresholds(allowed)
    {}

    FeatureOrder drawFeatureOrder(int featureCount)
    {
        const auto order = random.permutation(featureCount);
        return FeatureOrder(order.begin(), order.end());
    }

    /// Returns the ensemble's pass threshold.
    float read(dsp::TreeEnsemble& ensemble, const FeatureOrder& order)
    {
        ensemble.base = in.read<double>();
        const auto threshold = in.read<float>();
        const auto treeCount = in.read<std::int32_t>();
        const bool inRange = thresholds == Thresholds::ZeroToOne ? threshold >= 0.0f && threshold <= 1.0f
                                                                 : threshold > 0.0f && threshold < 1.0f;
        require(std::isfinite(ensemble.base) && inRange, ModelError::EnsembleHeadInvalid);
        require(treeCount >= 1 && treeCount <= mostTreesPerEnsemble, ModelError::TreeCount);
        require((trees += treeCount) <= mostTrees, ModelError::TooManyTrees);

        ensemble.trees.resize(treeCount);
        for (auto& tree : ensemble.trees)
            readTree(tree, order);
        return threshold;
    }

private:
    void readTree(dsp::TreeEnsemble::Tree& tree, const FeatureOrder& order)
    {
        const auto nodeCount = in.read<std::int32_t>();
        require(nodeCount >= 1 && nodeCount <= mostNodesPerTree, ModelError::NodeCount);
        require((nodes += nodeCount) <= mostNodes, ModelError::TooManyTrees);

        // The root stays first; the other nodes go anywhere.
        const auto places = random.permutation(nodeCount - 1);
        const auto placeOf = [&](int node) { return static_cast<std::int16_t>(node == 0 ? 0 : places[node - 1] + 1); };

        tree.resize(nodeCount);
        for (int index = 0; index < nodeCount; ++index) {
            Node& node = tree[placeOf(index)] = readNode(index, nodeCount, static_cast<int>(order.size()));
            if (!node.isLeaf) {
                node.feature = order[node.feature];
                node.left = placeOf(node.left);
                node.right = placeOf(node.right);
            }
        }
    }

    Node readNode(int index, int nodeCount, int featureCount)
    {
        Node node{in.read<double>(), in.read<double>(), in.read<std::int16_t>(), in.read<std::int16_t>(),
                  in.read<std::int16_t>()};
        const auto isLeaf = in.read<std::uint8_t>();
        const auto missingGoesLeft = in.read<std::uint8_t>();
        require(isLeaf <= 1 && missingGoesLeft <= 1, ModelError::NodeFlagInvalid);
        node.isLeaf = isLeaf != 0;
        node.missingGoesLeft = missingGoesLeft != 0;

        if (!node.isLeaf) {
            // Children follow their parent, so every walk ends.
            const auto follows = [=](int child) { return child > index && child < nodeCount; };
            require(node.feature >= 0 && node.feature < featureCount && follows(node.left) && follows(node.right),
                    ModelError::NodeIndexOutOfRange);
            require(std::isfinite(node.threshold), ModelError::NodeThresholdNotFinite);
        }
        require(std::isfinite(node.value), ModelError::NodeValueNotFinite);
        return node;
    }

    SectionReader& in;
    ShuffleStream& random;
    Thresholds thresholds;
    int trees = 0;
    int nodes = 0;
};

/// Returns the version.
std::uint32_t readPreamble(SectionReader& in)
{
    namespace expected = format::modelSet;
    require(in.remaining() >= 2 * sizeof(std::uint32_t), ModelError::NoModelSet);
    require(in.read<std::uint32_t>() == expected::magic, ModelError::ModelSetMagic);
    const auto version = in.read<std::uint32_t>();
    require(version == expected::plainVersion || version == expected::versionWithAux, ModelError::ModelSetVersion);
    require(fmt::asText(in.bytes(expected::networkIdentifier.size())) == expected::networkIdentifier,
            ModelError::NetworkIdentifier);
    return version;
}

void readJudges(SectionReader& in, ShuffleStream& random, KitModelSet& set)
{
    require(in.read<std::uint32_t>() == format::modelSet::ensembleFormat, ModelError::EnsembleFormat);
    EnsembleReader reader(in, random, EnsembleReader::Thresholds::ZeroToOne);
    for (HitJudges* judges : {&set.peakJudges, &set.candidateJudges}) {
        judges->featureOrder = reader.drawFeatureOrder(hitFeatureCount);
        for (int drumClass = 0; drumClass < classCount; ++drumClass)
            judges->passThresholds[drumClass] = reader.read(judges->ensembles[drumClass], judges->featureOrder);
    }
}

void readArticulationModels(SectionReader& in, ShuffleStream& random, std::array<dsp::ArticulationModel, 2>& models)
{
    constexpr auto& featureCounts = format::modelSet::auxFeatureCounts;
    const auto prologue = in.readList<std::int32_t>(3);
    require(prologue[0] == format::modelSet::ensembleFormat && prologue[1] == featureCounts[0] &&
                prologue[2] == featureCounts[1],
            ModelError::AuxPrologue);

    EnsembleReader reader(in, random, EnsembleReader::Thresholds::BetweenZeroAndOne);
    for (std::size_t group = 0; group < models.size(); ++group) {
        dsp::ArticulationModel& model = models[group];
        model.featureOrder = reader.drawFeatureOrder(featureCounts[group]);
        model.gateThreshold = reader.read(model.gate, model.featureOrder);
        reader.read(model.value, model.featureOrder);
    }
}

template <class T>
void wipeList(std::vector<T>& list) noexcept
{
    if (!list.empty())
        fmt::wipe(list.data(), list.size() * sizeof(T));
}

void wipeEnsemble(dsp::TreeEnsemble& ensemble) noexcept
{
    fmt::wipe(&ensemble.base, sizeof ensemble.base);
    for (auto& tree : ensemble.trees)
        wipeList(tree);
}

} // namespace

double HitJudges::rate(int drumClass, const HitFeatures& features) const noexcept
{
    HitFeatures ordered;
    for (std::size_t i = 0; i < features.size(); ++i)
        ordered[featureOrder[i]] = features[i];
    return 1.0 / (1.0 + std::exp(-ensembles[drumClass].sum(ordered)));
}

std::unique_ptr<KitModelSet> KitModelSet::parse(fmt::ByteSpan section)
{
    SectionReader in(section);
    ShuffleStream random;
    auto set = std::make_unique<KitModelSet>();

    set->auxPresent = readPreamble(in) == format::modelSet::versionWithAux;
    set->shuffled = random.seeded();
    set->network = readFrameNetwork(in, random);
    readJudges(in, random, *set);
    if (set->auxPresent)
        readArticulationModels(in, random, set->aux);
    require(in.remaining() == 0, ModelError::BytesAfterEnsembles);
    return set;
}

KitModelSet::~KitModelSet()
{
    for (HitJudges* judges : {&peakJudges, &candidateJudges}) {
        for (dsp::TreeEnsemble& ensemble : judges->ensembles)
            wipeEnsemble(ensemble);
        wipeList(judges->featureOrder);
    }
    for (dsp::ArticulationModel& model : aux) {
        wipeEnsemble(model.gate);
        wipeEnsemble(model.value);
        wipeList(model.featureOrder);
    }
}

} // namespace bt6::kitsense::kitmodels
