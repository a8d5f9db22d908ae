/*
 * Turns selected rows and inputs of stacked weight matrices into a compact dense layer and
 * multiplies batches by it. The constructor copies the selection into plain rows, optionally
 * merges equal rows, then sorts each panel of rows into either a segment of weights or a run of
 * constant outputs. At run time the segments are multiplied and the constant runs are copied, and
 * together they cover each output once. With shared rows the segments yield sums of distinct rows
 * in scratch, from which the outputs are then gathered. Weights are laid out for the level given
 * at construction, so the same level must be passed to the run methods.
 */
#include "models/separator/PackedLayer.h"

#include "models/kernels/Blas.h"
#include "models/kernels/PackedGemm.h"

#include <algorithm>
#include <map>
#include <numeric>

namespace bt6::kitsense {

float MatrixView::weight(int row, int column) const noexcept
{
    const int stored = storedRow(row);
    if (!packed)
        return weights[static_cast<std::ptrdiff_t>(stored) * columns + column];
    // Inside a panel the values go column by column, and the last panel is only as wide as the
    // rows that remain. With a panel width of 8, 20 rows and 10 columns, stored row 18 lies in the
    // panel that starts at row 16 and is 4 wide, so its column 3 is at 160 + 12 + 2 = 174.
    const int first = stored / panelWidth * panelWidth;
    const int width = std::min(panelWidth, rows - first);
    return weights[static_cast<std::ptrdiff_t>(first) * columns + column * width + (stored - first)];
}

bool MatrixView::rowIsZero(int row) const noexcept
{
    // Goes through the logical view, so row order and packing do not matter. A weight of -0 counts
    // as zero here.
    for (int column = 0; column < columns; ++column)
        if (weight(row, column) != 0.0f)
            return false;
    return true;
}

bool MatrixView::columnIsZero(int column) const noexcept
{
    for (int row = 0; row < rows; ++row)
        if (weight(row, column) != 0.0f)
            return false;
    return true;
}

namespace {

/// The selected part of the stacked matrices, row after row, as plain values.
struct Selected {
    int rows = 0;
    int inputs = 0;
    std::vector<float> weights;
    std::vector<float> bias;

    const float* row(int index) const noexcept { return weights.data() + static_cast<std::ptrdiff_t>(index) * inputs; }
    bool rowIsZero(int index) const noexcept
    {
        return std::all_of(row(index), row(index) + inputs, [](float w) { return w == 0.0f; });
    }
};

std::vector<int> allOf(int count)
{
    std::vector<int> indices(static_cast<std::size_t>(count));
    std::iota(indices.begin(), indices.end(), 0);
    return indices;
}

Selected select(std::span<const MatrixView> parts, const LayerSelection& selection)
{
    int stacked = 0;
    for (const MatrixView& part : parts)
        stacked += part.rows;
    // An empty list stands for everything, so a selection cannot ask for no rows or no inputs. The
    // input count comes from the first part, which must exist.
    const auto rows = selection.rows.empty() ? allOf(stacked) : selection.rows;
    const auto inputs = selection.inputs.empty() ? allOf(parts.front().columns) : selection.inputs;

    Selected chosen{static_cast<int>(rows.size()), static_cast<int>(inputs.size()), {}, {}};
    chosen.weights.reserve(rows.size() * inputs.size());
    for (int row : rows) {
        // Row numbers run through the whole stack. With parts of 4 and 6 rows, row 5 becomes row 1
        // of the second part. The walk has no end check, so a row number must be below the stacked
        // total.
        const MatrixView* part = parts.data();
        for (; row >= part->rows; ++part)
            row -= part->rows;
        for (const int input : inputs)
            chosen.weights.push_back(part->weight(row, input));
        chosen.bias.push_back(part->biasOf(row));
    }
    return chosen;
}

/// For each row, the first row with the same weights among those that are not all zero, counted in order; -1 for
/// rows without weights. Returns how many distinct rows there are.
int findDistinctRows(const Selected& chosen, std::vector<int>& distinctOf, std::vector<int>& representatives)
{
    // The numbers handed out index `representatives`, not the rows themselves. Rows A, 0, B, A
    // give `distinctOf` 0, -1, 1, 0 and `representatives` 0, 2. Keys compare by value, so rows
    // that differ only in the sign of a zero count as equal.
    std::map<std::vector<float>, int> seen;
    for (int row = 0; row < chosen.rows; ++row) {
        if (chosen.rowIsZero(row)) {
            distinctOf.push_back(-1);
            continue;
        }
        const auto [found, fresh] =
            seen.try_emplace(std::vector<float>(chosen.row(row), chosen.row(row) + chosen.inputs),
                             static_cast<int>(representatives.size()));
        if (fresh)
            representatives.push_back(row);
        distinctOf.push_back(found->second);
    }
    return static_cast<int>(representatives.size());
}

/// The inputs that reach any of the rows, as [first, end); empty when none do.
std::pair<int, int> inputSpan(const Selected& chosen, std::span<const int> rows)
{
    // Starting from a reversed span lets the final comparison detect that nothing was found.
    // Weights in columns 3 and 7 give [3, 8); the zeros between them stay in the span.
    int first = chosen.inputs, end = 0;
    for (const int row : rows)
        for (int input = 0; input < chosen.inputs; ++input)
            if (chosen.row(row)[input] != 0.0f) {
                first = std::min(first, input);
                end = std::max(end, input + 1);
            }
    return first < end ? std::pair(first, end) : std::pair(0, 0);
}

/// A share of rows this large or more is not worth the gathering.
constexpr double mostSharedShare = 0.75;

} // namespace

PackedLayer::PackedLayer(std::span<const MatrixView> parts, const LayerSelection& selection, KernelLevel level)
{
    const Selected chosen = select(parts, selection);
    inputCount = chosen.inputs;
    outputCount = chosen.rows;

    // The rows that are multiplied: the distinct ones when they are shared, else all.
    std::vector<int> computed = allOf(chosen.rows);
    if (selection.shareRows) {
        std::vector<int> distinctOf, representatives;
        // Rows without weights are not counted as distinct, so they help to reach the threshold.
        // Of 8 rows, 5 distinct ones are shared, while 6 are not, because 6 is not below 0.75 * 8.
        if (findDistinctRows(chosen, distinctOf, representatives) < mostSharedShare * chosen.rows) {
            shared = std::move(distinctOf);
            computed = std::move(representatives);
        }
    }
    // Must follow the choice above, since `sharesRows()` looks at whether `shared` was filled. A
    // count of 0 also tells callers that no scratch is needed.
    distinctRows = sharesRows() ? static_cast<int>(computed.size()) : 0;
    biases.assign(chosen.bias.begin(), chosen.bias.end());
    constants.resize(chosen.bias.size());
    // The kernels add the bias to a sum that starts at +0, so a bias of -0 comes out as +0.
    std::ranges::transform(chosen.bias, constants.begin(), [](float bias) { return 0.0f + bias; });

    const bool rowMajor = level == KernelLevel::Blas;
    std::vector<float> panelWeights;
    for (int first = 0; first < static_cast<int>(computed.size()); first += panelWidth) {
        const auto rows = std::span(computed).subspan(static_cast<std::size_t>(first),
                                                      std::min<std::size_t>(panelWidth, computed.size() - first));
        const auto [firstInput, endInput] = inputSpan(chosen, rows);
        const int width = static_cast<int>(rows.size());
        // A span that holds any input ends at 1 or later, so an end of 0 means the panel has no
        // weights. This cannot happen with shared rows, as their representatives all have weights;
        // `first` is therefore an output index here.
        if (endInput == 0) {
            if (!constantRuns.empty() && constantRuns.back().firstOutput + constantRuns.back().outputs == first)
                constantRuns.back().outputs += width;
            else
                constantRuns.push_back({first, width});
            continue;
        }

        const int depth = endInput - firstInput;
        // A panel extends the last segment only if it follows directly and reads the same inputs.
        // Panels with spans [0, 12), [0, 12) and [4, 12) make two segments. The new segment
        // records the panel count and storage size before this panel is added to either, so both
        // point at its own start.
        Segment* last = segments.empty() ? nullptr : &segments.back();
        if (last == nullptr || last->firstOutput + last->outputs != first || last->firstInput != firstInput ||
            last->depth != depth || last->outputs % panelWidth != 0)
            last = &segments.emplace_back(Segment{first, 0, firstInput, depth, panelTotal, storage.size()});
        last->outputs += width;
        panelTotal += 1;

        panelWeights.clear();
        for (const int row : rows)
            panelWeights.insert(panelWeights.end(), chosen.row(row) + firstInput, chosen.row(row) + endInput);
        const std::size_t at = storage.size();
        storage.resize(at + panelWeights.size());
        // For BLAS the rows stay row-major. Panels of one segment have equal depth and lie back to
        // back, so the segment reads as a single matrix of outputs by depth.
        if (rowMajor)
            std::ranges::copy(panelWeights, storage.begin() + static_cast<std::ptrdiff_t>(at));
        else
            packPanels(panelWeights.data(), depth, 1, width, depth, storage.data() + at);
    }
}

void PackedLayer::runSegment(KernelLevel level, const Segment& segment, const float* input, int inputStride,
                             float* output, int outputStride, const float* bias, int rows, int panelBegin,
                             int panelEnd) const noexcept
{
    const float* weights = storage.data() + segment.offset;
    float* out = output + segment.firstOutput;
    if (level != KernelLevel::Blas) {
        const float* own = bias == nullptr ? nullptr : bias + segment.firstOutput;
        const GemmDesc product{
            input + segment.firstInput, inputStride, segment.depth, segment.outputs, weights, own, out, outputStride};
        return runGemmBlock(level, product, 0, rows, panelBegin, panelEnd);
    }
    // BLAS adds its product to what the output holds, so the biases are laid down first and kept
    // with a factor of 1. Without biases the factor 0 discards the old contents.
    if (bias != nullptr)
        for (int row = 0; row < rows; ++row)
            std::copy_n(bias + segment.firstOutput, segment.outputs, out + row * outputStride);
    sgemm(true, rows, segment.outputs, segment.depth, input + segment.firstInput, inputStride, weights, segment.depth,
          bias == nullptr ? 0.0f : 1.0f, out, outputStride);
}

void PackedLayer::runPanels(KernelLevel level, const float* input, int inputStride, float* output, int outputStride,
                            int rows, int panelBegin, int panelEnd) const noexcept
{
    for (const Segment& segment : segments) {
        // Panel numbers count only panels with weights and run on across segments; here they
        // become local to one. If segments hold panels 0 to 2 and 3 to 4, the range [2, 4) gives
        // [2, 3) of the first and [0, 1) of the second.
        const int first = std::max(panelBegin, segment.firstPanel) - segment.firstPanel;
        const int end = std::min(panelEnd, segment.firstPanel + panelCount(segment.outputs)) - segment.firstPanel;
        if (first >= end)
            continue;
        if (level == KernelLevel::Blas && first != 0)
            continue; // BLAS takes a segment whole, with the range that holds its first panel.
        runSegment(level, segment, input, inputStride, output, outputStride, biases.data(), rows, first, end);
    }
}

void PackedLayer::fillConstants(float* output, int outputStride, int rows) const noexcept
{
    for (int row = 0; row < rows; ++row)
        for (const ConstantRun& run : constantRuns)
            std::copy_n(constants.data() + run.firstOutput, run.outputs, output + row * outputStride + run.firstOutput);
}

void PackedLayer::run(KernelLevel level, const float* input, int inputStride, float* output, int outputStride, int rows,
                      float* scratch) const noexcept
{
    if (!sharesRows()) {
        runPanels(level, input, inputStride, output, outputStride, rows, 0, panelTotal);
        return fillConstants(output, outputStride, rows);
    }

    // The sums are computed without a bias, because several outputs may take the same sum and each
    // adds its own. Here a segment's `firstOutput` counts distinct rows, which is also the stride
    // of `scratch`.
    for (const Segment& segment : segments)
        runSegment(level, segment, input, inputStride, scratch, distinctRows, nullptr, rows, 0,
                   panelCount(segment.outputs));
    for (int row = 0; row < rows; ++row) {
        const float* sums = scratch + row * distinctRows;
        float* out = output + row * outputStride;
        // With `shared` 0, -1, 1, 0, sums 5, 7 and biases 1, 2, 3, 4 the outputs are 6, 2, 10, 9.
        for (int j = 0; j < outputCount; ++j)
            out[j] = (shared[j] >= 0 ? sums[shared[j]] : 0.0f) + biases[j];
    }
}

} // namespace bt6::kitsense
