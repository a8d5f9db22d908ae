/*
 * Command-line tool that turns up to three optional input files into one weights file. The
 * arguments fill a table of options, the payload is built and test-loaded from it, and then the
 * separator and payload go to the writer together.
 */
#include "models/kitsense/KitModel.h"
#include "models/onset/OnsetNetRunner.h"
#include "weights/ContainerWriter.h"
#include "weights/FrameSeparator.h"
#include "weights/ModelSetWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <iostream>

namespace {

using namespace bt6;
using namespace bt6::weights;

constexpr std::string_view usage = R"(usage: make_weights FOLDER [--separator FILE] [--onset FILE] [--model-set FILE]

Writes FOLDER/weights.rsk.
  --separator  a checkpoint of a frame separator; without it, a fixed split by frequency
  --onset      a checkpoint of the onset network; without it, one that reports peaks of level
  --model-set  a finished model-set section; without it, none
)";

/// By name; empty when not given.
using Options = std::map<std::string, std::string>;

fmt::Bytes makePayload(const Options& options)
{
    const std::string& onset = options.at("--onset");
    const std::string& modelSet = options.at("--model-set");
    // An onset section is made in either case; a model-set file is then combined with it and
    // replaces the bare section as payload.
    fmt::Bytes payload = onsetSection(onset.empty() ? levelPeakOnsetNet() : readCheckpoint(onset));
    if (!modelSet.empty())
        payload = kitSensePayload(payload, readFile(modelSet));

    // A model that the plug-in would refuse fails here, and not on the user's machine.
    const auto model = kitsense::KitModel::load({payload.begin(), payload.end()}, {});
    const kitsense::OnsetNetRunner runner(model->onsetNet, model->thresholds);
    return payload;
}

} // namespace

int main(int argc, char** argv)
{
    // Every known name is present from the start, so the at() lookups can't throw and an unknown
    // name makes the map grow.
    Options options{{"--separator", ""}, {"--onset", ""}, {"--model-set", ""}};
    const std::size_t knownOptions = options.size();
    for (int i = 2; i + 1 < argc; i += 2)
        options[argv[i]] = argv[i + 1];
    // Program, folder and name-value pairs make argc even: 4 with one option, 5 if its value is
    // missing. The parity test comes first, so a bare call with argc 1 never reads argv[1].
    if (argc % 2 != 0 || argv[1][0] == '-' || options.size() != knownOptions) {
        std::cerr << usage;
        return 2;
    }

    try {
        const std::string& separator = options.at("--separator");
        // Both arguments are complete before writeWeights starts, so a bad input file throws
        // before it is entered.
        writeWeights(argv[1], separator.empty() ? fixedSplitSeparator() : expandFrameSeparator(readCheckpoint(separator)),
                     makePayload(options));
    } catch (const std::exception& error) {
        std::cerr << "make_weights: " << error.what() << '\n';
        return 1;
    }
}
