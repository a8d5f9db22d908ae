/*
 * Measures sample attacks for a batch of items, leaving a result or an error text in each one it
 * completes. A run reads the set's sample table once, then takes the items in order: audio held in
 * memory is used directly, other audio is decoded after the sample's identity and the file's state
 * have been checked. Either way the audio must match the item's metadata before it is measured.
 * One item's failure does not stop the others.
 */
#include "ui/qubedit/logic/SampleAnalysis.h"

#include "format/Qub6File.h"
#include "sources/preview/PreviewDecoding.h"
#include "ui/qubedit/logic/QubEditViewModel.h"

#include <tuple>
#include <unordered_map>

namespace bt6::ui::qubedit::logic {

AnalysisKey AnalysisKey::of(const Sample& sample)
{
    // Values go to fields by position and most are integers, so a swapped pair would still
    // compile; playEnd precedes playStart because the struct declares them so.
    return {sample.plainHash, sample.channels,  sample.sampleRate,   sample.frames,
            sample.playEnd,   sample.playStart, sample.audioVersion, sample.uid};
}

// Compares every field, so keys are equivalent only when all agree: moving playStart from 0 to 100
// gives a sample a different key.
bool AnalysisKey::operator<(const AnalysisKey& other) const
{
    return std::tie(uid, audioVersion, playStart, playEnd, frames, sampleRate, channels, plainHash) <
           std::tie(other.uid, other.audioVersion, other.playStart, other.playEnd, other.frames, other.sampleRate,
                    other.channels, other.plainHash);
}

bool sameFileState(const fs::FileStatus& now, const fs::FileStatus& then)
{
    // A file that is missing now never matches, even if it was missing then too.
    return now.exists && now.size == then.size && now.lastWriteTime == then.lastWriteTime;
}

namespace {

/// The set's sample table as uid to position from 1, or the reason it could not be read.
struct FileTable {
    bool present = false;
    std::unordered_map<std::uint64_t, std::int32_t> positions;
    std::vector<fmt::SmplEntry> entries;
    std::string error;
};

FileTable readTable(const std::string& path)
{
    FileTable table;
    // Neither case is an error: the table stays absent, and run() skips the identity check and
    // keeps the item's own position.
    if (path.empty() || !lib::isQub6File(path))
        return table;
    auto file = fmt::Qub6File::open(path, standardReadLimits());
    if (!file) {
        table.error = file.error().message;
        return table;
    }
    table.present = true;
    table.entries = file->model().samples;
    // Positions start at 1, which leaves 0 to mean not found; a uid listed twice keeps its last
    // position.
    for (std::size_t i = 0; i < table.entries.size(); ++i)
        table.positions[table.entries[i].uid] = static_cast<std::int32_t>(i + 1);
    return table;
}

} // namespace

void AnalysisJob::run(const Cancelled& cancelled, const Progress& progress)
{
    const FileTable table = readTable(path);
    for (std::size_t index = 0; index < items.size(); ++index) {
        if (cancelled && cancelled())
            return;
        AnalysisItem& item = items[index];
        SampleAudio audio;
        if (item.audio) {
            audio = {item.audio->samples, item.audio->channels, item.audio->sampleRate};
        } else {
            if (table.present) {
                const auto found = table.positions.find(item.uid);
                item.filePosition = found == table.positions.end() ? 0 : found->second;
            }
            // Compared twice: with the job's status before decoding, and with a fresh one
            // afterwards, to notice a file that changed while it was read.
            const fs::FileStatus before = path.empty() ? fs::FileStatus{} : fs::stat(path);
            const auto entryAt = [&]() -> const fmt::SmplEntry* {
                if (item.filePosition < 1 || static_cast<std::size_t>(item.filePosition) > table.entries.size())
                    return nullptr;
                return &table.entries[static_cast<std::size_t>(item.filePosition - 1)];
            };
            const fmt::SmplEntry* entry = entryAt();
            // The first failing check gives the text, so an unreadable table is reported as
            // itself. The presence of the two hashes is compared before their values, so the
            // item's hash is dereferenced only when it exists.
            if (!table.error.empty()) {
                item.error = table.error;
            } else if (table.present && (entry == nullptr || entry->uid != item.uid ||
                                         entry->plain_hash.has_value() != item.plainHash.has_value() ||
                                         (entry->plain_hash && *entry->plain_hash != *item.plainHash))) {
                item.error = identityChangedText;
            } else if (path.empty() || item.filePosition < 1 || !sameFileState(before, fileStatus)) {
                item.error = sourceChangedText;
            } else {
                auto decoded = lib::decodeQubSample(path, {.sampleNumber = item.filePosition},
                                                    lib::editingBudgetBytes, lib::DecodeMode::Complete);
                if (!decoded)
                    item.error = decoded.error().message;
                else if (!sameFileState(fs::stat(path), before))
                    item.error = changedDuringAnalysisText;
                else
                    audio = {std::move(decoded->samples), decoded->channels, decoded->rate};
            }
        }
        if (cancelled && cancelled())
            return;
        if (item.error.empty()) {
            // The channel test comes first because it guards the division; 96000 floats in 2
            // channels count as 48000 frames.
            const bool fits = audio.channels > 0 && static_cast<std::uint32_t>(audio.channels) == item.channels &&
                              static_cast<std::uint32_t>(audio.sampleRate) == item.sampleRate &&
                              audio.samples.size() / static_cast<std::size_t>(audio.channels) == item.frames;
            if (fits)
                item.analysis = lib::measureAttack(audio.samples, audio.channels, audio.sampleRate,
                                                   {item.playStart, item.playEnd}, cancelled);
            else
                item.error = mismatchedAudioText;
        }
        if (progress)
            progress(index + 1, items.size());
    }
}

} // namespace bt6::ui::qubedit::logic
