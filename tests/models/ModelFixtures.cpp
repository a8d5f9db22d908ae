/*
 * Gives the model tests their inputs and yardsticks: noise of changing level, a model set whose
 * results can be predicted, and a Python reference run to compare with. runReference() exchanges
 * data through scratch files with fixed names, so each run overwrites the files of the one before.
 */
#include "models/ModelFixtures.h"

#include "models/Stems.h"
#include "support/PrivateHome.h"

#include <cmath>
#include <numbers>

namespace bt6::test {

using namespace kitsense;

int modelErrorOf(const std::function<void()>& action)
{
    try {
        action();
        return 0;
    } catch (const std::runtime_error& error) {
        // Skips one character before the number, so "E12" gives 12. Exceptions of other types pass
        // through to the caller.
        return std::stoi(error.what() + 1);
    }
}

weights::Tensor runReference(const std::string& network, const weights::Checkpoint& model, std::vector<int> inputShape,
                             const Signal& input, const std::string& settings)
{
    weights::Tensor audio(std::move(inputShape));
    audio.values = input;
    weights::writeCheckpoint(scratchPath("model"), model);
    weights::writeCheckpoint(scratchPath("input"), {{0, audio}});

    // A single BLAS thread keeps the sums in one order from run to run, and -B stops Python from
    // writing bytecode files beside the sources.
    std::string command = "OPENBLAS_NUM_THREADS=1 /usr/bin/python3 -B '" +
                          sourcePath("tools/weights/python/reference.py") + "' " + network;
    for (const char* file : {"model", "input", "output"})
        command += " '" + scratchPath(file) + "'";
    if (std::system((command + ' ' + settings).c_str()) != 0)
        throw std::runtime_error("failed: " + command);
    return weights::readCheckpoint(scratchPath("output")).at(0);
}

Signal restlessNoise(std::size_t length, std::uint32_t seed)
{
    constexpr std::size_t stepSamples = 700;
    Signal signal = noise(length, seed);
    const Signal levels = noise(length / stepSamples + 1, seed + 1000, 1.0f);
    // A level of 1 leaves the noise as it is, 0 makes it a tenth and -1 a hundredth.
    for (std::size_t i = 0; i < length; ++i)
        signal[i] *= std::pow(10.0f, levels[i / stepSamples] - 1.0f);
    return signal;
}

weights::ModelSetDraft levelModelSet(double rating)
{
    constexpr int width = 8;
    constexpr int fftSize = 1024;
    const auto zeros = [](int inputs, int outputs) {
        return FrameMatrix{inputs, outputs, WipedVector<float>(inputs * outputs), WipedVector<float>(outputs)};
    };

    weights::ModelSetDraft draft;
    FrameNetwork& net = draft.network = {0, 0, width, width, classCount, 1, fftSize, frameHop, {0, 1, 2, 3, 4}};
    for (int i = 0; i < fftSize; ++i)
        net.window.push_back(static_cast<float>(std::pow(std::sin(std::numbers::pi * i / fftSize), 2)));
    net.bandStarts = {0};
    net.bandWidths = {fftSize / 2};
    net.bandWeights.assign(fftSize / 2, 1.0f);
    net.bandMean = {0.0f};
    net.bandScale = {1.0f};

    // One path: the newest log energy, then tanh of it with the unit's memory shut off.
    net.layers = {{1, width, 1, 1, 1, 0, zeros(9, width)}};
    net.layers[0].matrix.weights[7 * width] = 1.0f;
    net.dense = zeros(width, width);
    net.dense.weights[0] = 1.0f;
    net.recurrentInput = net.recurrentHidden = zeros(width, 3 * width);
    // A sigmoid of -30 is about 1e-13, which closes the gate of unit 0.
    net.recurrentInput.bias[width] = -30.0f;
    net.recurrentInput.weights[2 * width] = 0.1f;
    net.output = zeros(width, classCount);
    // Unit 0 drives every class alike with 30 * tanh(0.1 * e) - 5, which crosses zero at a log
    // energy e of about 1.68.
    std::fill_n(net.output.weights.begin(), classCount, 30.0f);
    std::fill_n(net.output.bias.begin(), classCount, -5.0f);

    // The base is the log-odds of the rating, which a sigmoid turns back: 0.8 becomes log 4, about
    // 1.39. The rating must lie strictly between 0 and 1 to keep this finite.
    draft.peakJudges.ensembles.fill({std::log(rating / (1.0 - rating)), {{{.isLeaf = true}}}});
    draft.peakJudges.passThresholds.fill(0.5f);
    draft.candidateJudges = draft.peakJudges;
    return draft;
}

} // namespace bt6::test
