/*
 * Trains the network on stored examples, measures it and writes its tables. `run` loads a training
 * and a held-out set, starts from random or given tables, takes Adam steps on shuffled batches and
 * compares the result with `map::HitEmbeddingNet` before it writes a file. Work is shared by
 * index: thread t takes examples t, t + threads and so on, and writes only to places of its own.
 * If asked, it also fits a linear classifier to the finished embeddings and writes it as C++
 * source. Failures travel as exceptions to `main`.
 */
#include "TrainingNet.h"

#include "map/spectra/HitEmbeddingFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numbers>
#include <string>
#include <thread>

/// Trains the hit-embedding network on the windows that examples.py rendered and writes "hit-embedding.bin".
/// docs/hit-embedding.md has the recipe.
namespace bt6::embedding {
namespace {

using map::MelFrontEnd;
using map::spectrumLayout::classCount;
using map::spectrumLayout::embeddingSize;

// Exactly eight characters, the number that `readExamples` reads and compares.
constexpr std::string_view examplesMagic = "BT6HITEX";
constexpr int batchSize = 32;
constexpr int warmUpSteps = 200;
// The same value as the constant in TrainingNet.cpp, which is separate; the classifier shares the
// prototypes' scale only while both agree.
constexpr double logitScale = 14.0;

struct Options {
    // An empty `classifier` means that no classifier is fitted, and an empty `from` that training
    // starts from random tables.
    std::string examples, output, classifier, from;
    int epochs = 12;
    // At least 1, which `parse` sees to: the workers step through the examples by this number, and
    // 0 would never advance.
    int threads = 3;
    float rate = 2.0e-3f;
    std::uint32_t seed = 6;
};

struct Example {
    MelFrontEnd::Tensor tensor;
    // From 0 to `classCount - 1`, as it indexes the probabilities and the rows of the confusion
    // table.
    int label = 0;
};

/// What the analyzer does with a window: scale it to a peak of 1 and take its picture.
std::vector<Example> readExamples(const std::string& path, int threads)
{
    // The file holds the magic, three 32-bit numbers, of which the first is the example count and
    // the second the window length, and then for each example one label byte and its samples as
    // floats. Numbers are read straight into memory, so they must have this machine's byte order.
    std::ifstream file(path, std::ios::binary);
    char magic[8];
    std::uint32_t header[3];
    file.read(magic, sizeof magic).read(reinterpret_cast<char*>(header), sizeof header);
    if (!file || std::string_view(magic, sizeof magic) != examplesMagic || header[1] != MelFrontEnd::inputLength)
        throw std::runtime_error(path + " holds no examples");

    std::vector<Example> examples(header[0]);
    std::vector<std::array<float, MelFrontEnd::inputLength>> windows(examples.size());
    for (std::size_t n = 0; n < examples.size(); ++n) {
        std::uint8_t label = 0;
        file.read(reinterpret_cast<char*>(&label), 1)
            .read(reinterpret_cast<char*>(windows[n].data()), sizeof windows[n]);
        examples[n].label = label;
    }
    // One check after the loop is enough: once a read fails, the stream stays failed and later
    // reads do nothing.
    if (!file)
        throw std::runtime_error(path + " ends early");

    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            MelFrontEnd mel;
            for (std::size_t n = t; n < examples.size(); n += threads) {
                auto& window = windows[n];
                // The projection only guides the comparison, and the sample itself is returned
                // with its sign. A window whose largest swing is -0.5 gives -0.5, hence the `abs`
                // in the division.
                const float peak = std::ranges::max(window, {}, [](float x) { return std::abs(x); });
                // A window that is all but silent becomes zeros instead of being divided by almost
                // nothing.
                for (float& x : window)
                    x = std::abs(peak) > 1.0e-12f ? x / std::abs(peak) : 0.0f;
                mel.compute(window, examples[n].tensor);
            }
        });
    return examples;
}

struct Score {
    // A sum over examples in the parts that the threads fill, and a mean in what `evaluate`
    // returns.
    double loss = 0.0;
    std::array<std::array<int, classCount>, classCount> confusion{}; ///< by true class, then by the winner

    double accuracy() const
    {
        int right = 0, all = 0;
        for (std::size_t k = 0; k < classCount; ++k)
            for (std::size_t j = 0; j < classCount; ++j) {
                all += confusion[k][j];
                right += k == j ? confusion[k][j] : 0;
            }
        return all ? static_cast<double>(right) / all : 0.0;
    }
};

Score evaluate(const TrainingNet& net, const std::vector<Example>& examples, int threads)
{
    // Each thread counts into its own part, so no lock is needed.
    std::vector<Score> parts(threads);
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            TrainingNet::Pass pass;
            for (std::size_t n = t; n < examples.size(); n += threads) {
                const int winner = net.forward(examples[n].tensor, pass);
                ++parts[t].confusion[examples[n].label][winner];
                // The same floor as in `TrainingNet::backward`, so this loss compares with the
                // training loss.
                parts[t].loss -= std::log(std::max(pass.probabilities[examples[n].label], 1.0e-30f));
            }
        });
    // Destroying a `jthread` joins it, so the parts are complete before they are added up.
    workers.clear();
    Score total;
    for (const auto& part : parts) {
        total.loss += part.loss / examples.size();
        for (std::size_t k = 0; k < classCount; ++k)
            for (std::size_t j = 0; j < classCount; ++j)
                total.confusion[k][j] += part.confusion[k][j];
    }
    return total;
}

/// Warms up, then falls along half a cosine.
float rateAt(const Options& options, int step, int steps)
{
    // Step 0 runs at 1/200 of the full rate and step 199 at all of it.
    if (step < warmUpSteps)
        return options.rate * (step + 1) / warmUpSteps;
    // `done` goes from 0 towards 1 over the remaining steps. With 1200 steps in all, step 700 has
    // done 0.5, the cosine is 0 and the rate is half the full one.
    const double done = static_cast<double>(step - warmUpSteps) / std::max(1, steps - warmUpSteps);
    return static_cast<float>(options.rate * 0.5 * (1.0 + std::cos(std::numbers::pi * done)));
}

/// One batch split evenly between the threads; their derivatives are added in a fixed order, so a run depends on the
/// seed and the number of threads alone.
float trainBatch(TrainingNet& net, Optimizer& optimizer, const std::vector<Example>& examples,
                 std::span<const std::size_t> batch, int threads, float rate)
{
    // A fresh set of zeros for each thread and batch, because `backward` adds to what it finds.
    std::vector<TrainingNet::Gradients> gradients(threads, net.zeroGradients());
    std::vector<float> losses(threads);
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            TrainingNet::Pass pass;
            // A batch of 32 on 3 threads splits into 11, 11 and 10 examples.
            for (std::size_t n = t; n < batch.size(); n += threads) {
                const auto& example = examples[batch[n]];
                net.forward(example.tensor, pass);
                losses[t] += net.backward(example.tensor, example.label, pass, gradients[t]);
            }
        });
    // Joins the workers. Their sums must be complete before they are merged, and the weights that
    // they read must not change until they have finished.
    workers.clear();
    for (int t = 1; t < threads; ++t)
        for (std::size_t table = 0; table < gradients[0].size(); ++table)
            for (std::size_t n = 0; n < gradients[0][table].size(); ++n)
                gradients[0][table][n] += gradients[t][table][n];
    // Turns the sum into a mean, so the size of the derivatives doesn't grow with the batch.
    for (auto& table : gradients[0])
        for (float& value : table)
            value /= static_cast<float>(batch.size());
    optimizer.step(net.weights(), gradients[0], rate);
    float loss = 0.0f;
    for (const float part : losses)
        loss += part;
    return loss / static_cast<float>(batch.size());
}

void print(const char* name, const Score& score)
{
    std::printf("%s: accuracy %.3f, loss %.3f\n  by class (rows: true class, columns: chosen):\n", name,
                score.accuracy(), score.loss);
    for (std::size_t k = 0; k < classCount; ++k) {
        int all = 0;
        std::printf("  %zu:", k);
        for (const int count : score.confusion[k]) {
            std::printf(" %5d", count);
            all += count;
        }
        // The share of this true class that was recognized, or 0 for a class without examples.
        std::printf("   %.3f\n", all ? static_cast<double>(score.confusion[k][k]) / all : 0.0);
    }
}

/// The largest difference between this network's probabilities and those of the product's network.
float disagreement(const map::HitEmbeddingWeights& weights, const TrainingNet& net,
                   const std::vector<Example>& examples)
{
    // Runs both networks on at most the first 50 examples. In the product's block the class
    // probabilities follow directly after the embedding.
    map::HitEmbeddingNet product(weights);
    TrainingNet::Pass pass;
    float worst = 0.0f;
    for (std::size_t n = 0; n < std::min<std::size_t>(examples.size(), 50); ++n) {
        std::array<float, map::spectrumLayout::blockSize> block{};
        product.evaluate(examples[n].tensor, block);
        net.forward(examples[n].tensor, pass);
        for (std::size_t k = 0; k < classCount; ++k)
            worst = std::max(worst, std::abs(block[map::spectrumLayout::embeddingSize + k] - pass.probabilities[k]));
    }
    return worst;
}

using ClassifierWeights = std::array<std::array<float, embeddingSize>, classCount>;

std::vector<std::array<float, embeddingSize>> embeddingsOf(const TrainingNet& net, const std::vector<Example>& examples,
                                                           int threads)
{
    // Embedding n belongs to example n; `fitClassifier` and `classifierAccuracy` pair the two
    // lists by index.
    std::vector<std::array<float, embeddingSize>> embeddings(examples.size());
    std::vector<std::jthread> workers;
    for (int t = 0; t < threads; ++t)
        workers.emplace_back([&, t] {
            TrainingNet::Pass pass;
            for (std::size_t n = t; n < examples.size(); n += threads) {
                net.forward(examples[n].tensor, pass);
                embeddings[n] = pass.embedding;
            }
        });
    return embeddings;
}

std::array<double, classCount> classifierProbabilities(const ClassifierWeights& weights,
                                                       const std::array<float, embeddingSize>& embedding)
{
    // The softmax of `TrainingNet::forward` with the classifier's weights in place of the
    // prototypes. The start value 0.0 makes the products add up in double.
    std::array<double, classCount> p{};
    for (std::size_t c = 0; c < classCount; ++c)
        p[c] = logitScale * std::inner_product(embedding.begin(), embedding.end(), weights[c].begin(), 0.0);
    const double greatest = std::ranges::max(p);
    double total = 0.0;
    for (double& value : p)
        total += value = std::exp(value - greatest);
    for (double& value : p)
        value /= total;
    return p;
}

/// The similar-hit search's second opinion on uncertain hits: a linear classifier on the embedding alone, with the
/// logit scale of the prototypes but fitted apart from them, by full-batch Adam from zeros. A small penalty on the
/// weights' size keeps it from being surer than the embedding allows.
ClassifierWeights fitClassifier(const std::vector<std::array<float, embeddingSize>>& embeddings,
                                const std::vector<Example>& examples)
{
    constexpr int iterations = 400;
    constexpr double rate = 0.01, beta1 = 0.9, beta2 = 0.999, epsilon = 1.0e-8, penalty = 0.01;
    // From zero weights every class begins with the same probability, so the fit needs no seed and
    // gives the same result for the same embeddings.
    ClassifierWeights weights{};
    std::array<std::array<double, embeddingSize>, classCount> mean{}, square{};
    for (int step = 1; step <= iterations; ++step) {
        // Cleared in every iteration, since each one sums over all the examples again.
        std::array<std::array<double, embeddingSize>, classCount> gradient{};
        for (std::size_t n = 0; n < examples.size(); ++n) {
            const auto p = classifierProbabilities(weights, embeddings[n]);
            for (std::size_t c = 0; c < classCount; ++c) {
                // The derivative by the logit is formed as in `TrainingNet::backward`; dividing by
                // the number of examples makes the gradient a mean.
                const double byLogit = logitScale * (p[c] - (static_cast<int>(c) == examples[n].label ? 1.0 : 0.0));
                for (std::size_t k = 0; k < embeddingSize; ++k)
                    gradient[c][k] += byLogit * embeddings[n][k] / examples.size();
            }
        }
        for (std::size_t c = 0; c < classCount; ++c)
            for (std::size_t k = 0; k < embeddingSize; ++k) {
                // Pulls each weight towards zero in proportion to its size: a weight of 2 adds
                // 0.02 to its gradient. Without it, weights could go on growing on examples that
                // are already separated.
                gradient[c][k] += penalty * weights[c][k];
                mean[c][k] = beta1 * mean[c][k] + (1 - beta1) * gradient[c][k];
                square[c][k] = beta2 * square[c][k] + (1 - beta2) * gradient[c][k] * gradient[c][k];
                // `step` counts from 1 because the corrections would be 0 at step 0. In the first
                // iteration the corrected mean is g and the corrected root its size, so a weight
                // moves by about 0.01.
                weights[c][k] -= static_cast<float>(rate * (mean[c][k] / (1 - std::pow(beta1, step))) /
                                                    (std::sqrt(square[c][k] / (1 - std::pow(beta2, step))) + epsilon));
            }
    }
    return weights;
}

double classifierAccuracy(const ClassifierWeights& weights,
                          const std::vector<std::array<float, embeddingSize>>& embeddings,
                          const std::vector<Example>& examples)
{
    int right = 0;
    for (std::size_t n = 0; n < examples.size(); ++n) {
        const auto p = classifierProbabilities(weights, embeddings[n]);
        // The comparison comes last, so this adds 1 when the index of the greatest probability
        // equals the label.
        right += std::ranges::max_element(p) - p.begin() == examples[n].label;
    }
    return examples.empty() ? 0.0 : static_cast<double>(right) / examples.size();
}

void writeClassifierSource(const ClassifierWeights& weights, const std::string& path)
{
    std::ofstream out(path);
    out << "// Written by train_hit_embedding (tools/embedding) with the tables of data/hit-embedding.bin; "
           "docs/hit-embedding.md\n// says how.\n\n#include \"ui/edit/similar/HitTypeClassifier.h\"\n\n"
           "namespace bt6::ui::edit {\n\nconst HitTypeWeights hitTypeClassifier{{\n";
    char number[32];
    // One row for each class in class order, which a reader of the generated table has to keep.
    for (const auto& row : weights) {
        out << "    {{";
        for (std::size_t k = 0; k < row.size(); ++k) {
            // Four decimals and a float suffix, so 1.5 is written as 1.5000f. The accuracies that
            // `run` prints come from the weights before this rounding.
            std::snprintf(number, sizeof number, "%s%.4ff", k ? ", " : "", row[k]);
            out << number;
        }
        out << "}},\n";
    }
    out << "}};\n\n} // namespace bt6::ui::edit\n";
}

// Options and positional arguments may be mixed. An argument that starts with "--" takes the next
// one as its value, whatever that is. As the last argument it has no value and counts as
// positional, so "in out --epochs" has three of them and ends in the usage message. A value that
// isn't a number makes the standard conversion throw, which `main` reports.
Options parse(int argc, char** argv)
{
    Options options;
    std::vector<std::string> positional;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument.starts_with("--") && i + 1 < argc) {
            const std::string value = argv[++i];
            if (argument == "--epochs")
                options.epochs = std::stoi(value);
            else if (argument == "--threads")
                options.threads = std::max(1, std::stoi(value));
            else if (argument == "--rate")
                options.rate = std::stof(value);
            else if (argument == "--from")
                options.from = value;
            else if (argument == "--classifier")
                options.classifier = value;
            else if (argument == "--seed")
                options.seed = static_cast<std::uint32_t>(std::stoul(value));
            else
                throw std::invalid_argument("unknown option " + argument);
        } else {
            positional.push_back(argument);
        }
    }
    if (positional.size() != 2)
        throw std::invalid_argument("usage: train_hit_embedding EXAMPLES_FOLDER OUTPUT_FILE [--classifier SOURCE_FILE] "
                                    "[--from TABLES] [--epochs N] "
                                    "[--threads N] [--rate R] [--seed N]");
    options.examples = positional[0];
    options.output = positional[1];
    return options;
}

// Returns the exit status: 0 when the tables have been written, 1 when the two networks disagree.
int run(const Options& options)
{
    const auto training = readExamples(options.examples + "/training.bin", options.threads);
    const auto heldOut = readExamples(options.examples + "/held-out.bin", options.threads);
    std::printf("%zu training examples, %zu held out\n", training.size(), heldOut.size());

    TrainingNet net(options.seed);
    if (!options.from.empty()) {
        std::vector<std::uint8_t> bytes;
        std::ifstream file(options.from, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(file), {});
        auto tables = map::decodeHitEmbedding(bytes);
        if (!tables)
            throw std::runtime_error(options.from + " holds no tables");
        // Replaces the random tables before the optimizer is made. The file brings no Adam
        // averages, so a continued run starts those from zero and warms up again.
        net.weights() = std::move(*tables);
    }
    Optimizer optimizer(net.weights());
    // A generator of its own for the shuffling, so the order of the examples doesn't depend on how
    // many numbers the tables drew.
    std::mt19937 random(options.seed);
    std::vector<std::size_t> order(training.size());
    // Only whole batches are used: 1000 examples make 31 steps and leave 8 out, which the shuffle
    // picks anew in each epoch.
    const int stepsPerEpoch = static_cast<int>(training.size() / batchSize);
    const int steps = stepsPerEpoch * options.epochs;
    // `step` runs on across the epochs, so the rate warms up once and falls over the whole run.
    for (int epoch = 0, step = 0; epoch < options.epochs; ++epoch) {
        // Starts each shuffle from the plain order, so an epoch's order depends only on the state
        // of the generator.
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::ranges::shuffle(order, random);
        double loss = 0.0;
        for (int b = 0; b < stepsPerEpoch; ++b, ++step)
            loss += trainBatch(net, optimizer, training, std::span(order).subspan(b * batchSize, batchSize),
                               options.threads, rateAt(options, step, steps));
        // The held-out set is only measured here; it affects neither the weights nor the length of
        // the run.
        const auto score = evaluate(net, heldOut, options.threads);
        std::printf("epoch %d: training loss %.3f, held-out accuracy %.3f\n", epoch + 1, loss / stepsPerEpoch,
                    score.accuracy());
        std::fflush(stdout);
    }

    print("training kits", evaluate(net, training, options.threads));
    print("held-out kits", evaluate(net, heldOut, options.threads));
    const float difference = disagreement(net.weights(), net, heldOut);
    std::printf("largest difference from the product's network: %.2g\n", difference);
    // Stops before either output is written, so an earlier file stays as it was when the networks
    // differ by more than 0.0001 in a probability.
    if (difference > 1.0e-4f)
        return 1;

    if (!options.classifier.empty()) {
        // Fitted after the last step, because the classifier suits only embeddings made with these
        // final tables. The two outputs belong together.
        const auto embeddings = embeddingsOf(net, training, options.threads);
        const auto classifier = fitClassifier(embeddings, training);
        std::printf("second opinion: accuracy %.3f on the training kits, %.3f held out\n",
                    classifierAccuracy(classifier, embeddings, training),
                    classifierAccuracy(classifier, embeddingsOf(net, heldOut, options.threads), heldOut));
        writeClassifierSource(classifier, options.classifier);
    }

    const auto bytes = map::encodeHitEmbedding(net.weights());
    std::ofstream(options.output, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::printf("wrote %s, %zu bytes\n", options.output.c_str(), bytes.size());
    return 0;
}

} // namespace
} // namespace bt6::embedding

// Exit status 2 means an exception, such as a wrong argument or an unreadable example file, with
// its message on stderr; 0 and 1 come from `run`.
int main(int argc, char** argv)
{
    try {
        return bt6::embedding::run(bt6::embedding::parse(argc, argv));
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 2;
    }
}
