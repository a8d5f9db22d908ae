// fuzz_seeds FOLDER: writes the first inputs of every fuzz target into FOLDER/<target>/, from the fixtures that the
// tests use. Where a target has several ways in, each input begins with the byte that picks one.

#include "ara/archive/DocumentArchive.h"
#include "drums/Sets.h"
#include "format/SampleSet.h"
#include "format/cbor/Writer.h"
#include "library/folders/LibraryLocations.h"
#include "library/hub/LibraryHubEnv.h"
#include "library/index/FavoritesTable.h"
#include "library/index/FileIndexing.h"
#include "library/index/IndexFile.h"
#include "library/index/MeasurementFile.h"
#include "library/reverb/MorphBankFile.h"
#include "map/format/FullMapState.h"
#include "map/spectra/HitEmbeddingFile.h"
#include "models/ModelFixtures.h"
#include "models/selftest/GpuProfile.h"
#include "state/BusySession.h"
#include "state/PeakCache.h"
#include "state/StateBlock.h"
#include "state/block/ChunkFrame.h"
#include "store/community/CommunityRecord.h"
#include "support/LegacySets.h"
#include "support/Results.h"
#include "telemetry/CrashFixtures.h"
#include "weights/ContainerWriter.h"
#include "weights/ModelSetWriter.h"
#include "weights/OnsetModels.h"
#include "weights/SeparatorModels.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>

using namespace bt6;
namespace files = std::filesystem;

namespace {

// Writes the inputs of one target as files named 1, 2, 3 and so on. The overloads with leading
// bytes build a new buffer and finish in the plain add, so the numbering and the file write stay
// in one place. The count belongs to the object: a second SeedFolder for the same target would
// start at 1 again and overwrite the first one's files.
class SeedFolder {
public:
    SeedFolder(const files::path& root, const std::string& target) : folder(root / target)
    {
        // Makes missing parents too, and a folder that already exists is no error, so the tool can
        // run again over the same FOLDER. Files from an earlier run with higher numbers stay
        // there.
        files::create_directories(folder);
    }

    /// For a target with a single way in.
    void add(fmt::ByteSpan bytes)
    {
        // The count goes up before it is used, so the first file is 1. The stream is a temporary:
        // it closes, and the file is complete, at the end of this statement.
        std::ofstream(folder / std::to_string(++count), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }

    // Puts the mode byte in front of the content: mode 1 with the bytes 41 42 is stored as 01 41
    // 42.
    void add(std::uint8_t mode, fmt::ByteSpan bytes)
    {
        fmt::Bytes chosen{mode};
        fmt::putBytes(chosen, bytes);
        add(chosen);
    }

    // For modes that need a second byte to pick a part. The mode comes first, then the choice:
    // mode 1 and choice 2 give 01 02 and then the content.
    void add(std::uint8_t mode, std::uint8_t choice, fmt::ByteSpan bytes)
    {
        fmt::Bytes chosen{mode, choice};
        fmt::putBytes(chosen, bytes);
        add(chosen);
    }

private:
    files::path folder;
    int count = 0;
};

// Mode 0 gets the whole file; mode 1 gets each chunk's payload alone, with the chunk's index as
// its choice byte. The index is cut to eight bits, so it tells chunks apart only up to 256 of
// them.
void sampleSets(const files::path& root)
{
    SeedFolder seeds(root, "sample_set");
    const std::string path = test::SampleSet::everything(40).write("seed.qub");
    seeds.add(0, test::readFile(path));
    const test::SetImage image = test::SetImage::load(path);
    for (std::size_t chunk = 0; chunk < image.chunks.size(); ++chunk)
        seeds.add(1, static_cast<std::uint8_t>(chunk), image.chunks[chunk].payload);
}

// One file for each magic string, all with the same four samples, which between them cover mono
// and stereo, 16, 24 and 32 bits, and audio with and without the flac flag. The target has one way
// in, so no mode byte is added.
void legacySets(const files::path& root)
{
    SeedFolder seeds(root, "legacy_set");
    // The noise holds frames times channels values, so 301 stereo frames need 602. The frame count
    // also serves as the noise's second argument, and it differs for each of the four samples
    // below.
    const auto audio = [](std::size_t frames, int bits, int channels) {
        return lib::WavData::fromFloat(test::noise(frames * channels, static_cast<std::uint32_t>(frames)), channels,
                                       44100, bits);
    };
    for (const std::string magic : {"Qub_v3.0", "Qub_v3.1", "Qub_v3.2", "Qub_v3.3", "Qub_v3.4", "Qub_v3.5", "Qub_v4.0"}) {
        const test::LegacySetSpec set{magic,
                                      {{.audio = audio(300, 16, 1), .roomPartner = 4, .flac = true},
                                       {.audio = audio(75, 32, 1)},
                                       {.audio = audio(301, 24, 2), .group = 2, .flac = true},
                                       {.audio = audio(150, 16, 2), .group = 0, .roomSlot = 1}},
                                      {0.1f, 0.8f}};
        seeds.add(test::LegacyFile(set).bytes);
    }
}

// Mode 0 gets whole blocks, one from a busy session and one from a default session. Mode 1 gets
// the busy block's chunk payloads one by one, each behind its position in the block.
void stateBlocks(const files::path& root)
{
    SeedFolder seeds(root, "state_block");
    const fmt::Bytes busy = state::writeStateBlock(*state::busySession());
    seeds.add(0, busy);
    seeds.add(0, state::writeStateBlock(state::SessionState{}));
    fmt::ByteSpan rest;
    (void)state::readBlock(busy, 3, rest);
    // Ends when nothing is left or at the first chunk that does not read. The counter goes up once
    // for each chunk written, so the choice bytes run 0, 1, 2 without gaps.
    for (std::uint8_t chunk = 0; !rest.empty(); ++chunk) {
        state::Chunk read;
        if (!state::readChunk(rest, read))
            break;
        seeds.add(1, chunk, read.payload);
        // Steps over the whole framed chunk, not just its payload; moving on by the payload's size
        // would leave rest in the middle of a frame.
        rest = rest.subspan(read.framed.size());
    }
}

// Mode 0 needs the chunk wrapped in its map block, while mode 1 starts at the payload, so the same
// full map is written in both forms.
void mapBlocks(const files::path& root)
{
    SeedFolder seeds(root, "map_block");
    const map::MapState full = map::fullState();
    seeds.add(0, map::writeMapBlock(map::writeHmapChunk(full.trackMap, full.trackCoverage, full.fingerprint,
                                                        full.kitMap, full.kitCoverage)));
    seeds.add(1, map::writeMapPayload(full.trackMap, full.trackCoverage, full.fingerprint, full.kitMap,
                                      full.kitCoverage));
    // The smallest payload: an empty track map, with the writer's defaults for everything else.
    seeds.add(1, map::writeMapPayload({}));
}

// Three bit depths under two modes make six files. Each pass reuses the one scratch name, which
// works because the file is read back before the next is written.
void wavFiles(const files::path& root)
{
    SeedFolder seeds(root, "wav");
    const auto hit = drums::render({}, 8000);
    // At most 400 samples, 50 ms at 8000 Hz, to keep the seeds small. The min is needed because
    // first() must not ask for more than the span holds. The span borrows from hit, which has to
    // outlive it.
    const std::span<const float> start = std::span(hit).first(std::min<std::size_t>(hit.size(), 400));
    for (const int bits : {16, 24, 32})
        for (const std::uint8_t mode : {0, 1})
            seeds.add(mode, test::readFile(drums::writeWav(test::scratchPath("seed.wav"), start, 8000, bits)));
}

// A bank at 48000 with two pairs of noise, of 50 and of 70 values; the first pair's two sides come
// from different noise arguments, the second's from the same call. Both modes start from the same
// file.
void morphBanks(const files::path& root)
{
    SeedFolder seeds(root, "morph_bank");
    const std::string path = test::scratchPath("seed.morph");
    test::valueOf(reverb::writeMorphBank(
        path, {48000, {{test::noise(50, 1), test::noise(50, 2)}, {test::noise(70), test::noise(70)}}}));
    seeds.add(0, test::readFile(path));
    seeds.add(1, test::readFile(path));
}

// The index and the favourites share one target: modes 0 and 1 take the index, 2 and 3 the
// favourites. The odd modes of the target cut the last four bytes and seal the rest again, so they
// can start from the same complete files as the even ones.
void libraryIndex(const files::path& root)
{
    SeedFolder seeds(root, "library_index");
    const core::LibraryHubEnv env = core::juceLibraryHubEnv(test::scratchPath("measurements"));
    files::create_directories(env.measurementFolder);
    // One record comes from a plain WAV file and one from a sample set, so the index holds both
    // kinds of source.
    const std::vector records{
        test::valueOf(lib::indexSampleFile(drums::writeWav(test::scratchPath("snare.wav"), drums::render({}, 44100), 44100),
                                           nullptr, env.measureAudio)),
        test::valueOf(lib::indexSampleFile(drums::writeSet(test::scratchPath("set.qub")), nullptr, env.measureAudio))};
    const fmt::Bytes index = lib::writeIndexFile(records);
    seeds.add(0, index);
    seeds.add(1, index);

    const std::string favourites = test::scratchPath("library.btfav");
    lib::FavoritesTable table(favourites);
    // The favourites are keyed by the fingerprints of the two records above, so the records have
    // to be made first.
    table.put(records[0].fingerprint, {true, 1700000000});
    table.put(records[1].fingerprint, {true, 1800000000});
    // The seeds below are read from disk, so the table must be saved before them.
    table.save();
    seeds.add(2, test::readFile(favourites));
    seeds.add(3, test::readFile(favourites));
}

// Mode 0 gets sealed containers, mode 1 the same contents in clear with plain lengths, and mode 2
// the extra payload by itself. The clear form lets the fuzzer change weights and manifest without
// having to get through the seal.
void weightFiles(const files::path& root)
{
    SeedFolder seeds(root, "weights");
    const kitsense::WeightKeys keys = kitsense::WeightKeys::fromSettings();
    weights::Checkpoint model{{2, weights::Tensor({64, 16})},
                              {3, weights::Tensor({64})},
                              {4, weights::Tensor({15, 16})},
                              {9, weights::Tensor({64})}};
    weights::perturb(model, 1);
    const fmt::Bytes payload = weights::kitSensePayload(weights::onsetSection(weights::levelPeakOnsetNet()),
                                                        weights::modelSetSection(test::levelModelSet(0.9)));
    // Each layout is made twice, first with no extra bytes and then with the payload, so both
    // modes see a container that ends at its manifest and one that goes on.
    for (const fmt::Bytes& extra : {fmt::Bytes{}, payload}) {
        const weights::ContainerBody body = weights::layOutContainer(model, extra, keys);
        seeds.add(0, weights::sealContainer(body, keys));
        fmt::Bytes clear;
        // The clear form is a 32-bit little-endian length and the weights, the same for the
        // manifest, and then the extra bytes without a length, since they run to the end. With 100
        // bytes of weights and 20 of manifest, the manifest's length is at 104, its text at 108
        // and the extra bytes at 128.
        fmt::putU32LE(clear, static_cast<std::uint32_t>(body.weights.size()));
        fmt::putBytes(clear, body.weights);
        fmt::putU32LE(clear, static_cast<std::uint32_t>(body.manifest.size()));
        fmt::putText(clear, body.manifest);
        fmt::putBytes(clear, body.extra);
        seeds.add(1, clear);
    }
    seeds.add(2, payload);
}

void mp3Files(const files::path& root)
{
    SeedFolder seeds(root, "mp3");
    // Neither header contains a zero byte, so a string built from the literal keeps all four
    // bytes.
    for (const std::string header : {"\xFF\xFB\x94\xC0", "\xFF\xFB\x90\x64"}) { // 48 kHz mono, 44.1 kHz stereo
        fmt::Bytes frames;
        for (int i = 0; i < 8; ++i) {
            fmt::putText(frames, header);
            // With the four header bytes this makes 384 bytes a frame and 3072 for the eight
            // frames of a seed.
            fmt::putZeros(frames, 380);
        }
        seeds.add(frames);
    }
}

// Both seeds use mode 0: a complete 16-bit take and a 24-bit one that breaks off.
void recordings(const files::path& root)
{
    SeedFolder seeds(root, "recording");
    const auto take = drums::render({}, 8000);
    const std::span<const float> start = std::span(take).first(std::min<std::size_t>(take.size(), 400));
    seeds.add(0, test::readFile(drums::writeWav(test::scratchPath("take.wav"), start, 8000, 16)));
    fmt::Bytes cut = test::readFile(drums::writeWav(test::scratchPath("cut.wav"), start, 8000, 24));
    // Dropping the second half leaves the header at the front, which still states the full length,
    // so the reader meets audio that ends sooner than promised.
    cut.resize(cut.size() / 2);
    seeds.add(0, cut);
}

// The record that indexing returns is dropped; what is wanted is the file that measuring leaves in
// the measurement folder. That is why the folder is made first and searched afterwards.
void measurementFiles(const files::path& root)
{
    SeedFolder seeds(root, "measurement_file");
    const core::LibraryHubEnv env = core::juceLibraryHubEnv(test::scratchPath("measured"));
    files::create_directories(env.measurementFolder);
    (void)lib::indexSampleFile(drums::writeWav(test::scratchPath("kick.wav"), drums::render({}, 44100), 44100), nullptr,
                               env.measureAudio);
    // The file's name is not known here, so the folder is listed and anything that is not a
    // measurement file is passed over.
    for (const auto& entry : files::directory_iterator(env.measurementFolder))
        if (lib::isMeasurementFile(entry.path().string()))
            seeds.add(test::readFile(entry.path().string()));
}

// The peaks are handed over directly, so the source file needs no real audio, only to exist under
// its path. The cache is then found again from the same folder and source.
void peakCaches(const files::path& root)
{
    SeedFolder seeds(root, "peak_cache");
    const std::string folder = test::scratchPath("peaks"), source = test::scratchPath("source.wav");
    files::create_directories(folder);
    // The temporary stream closes at the end of this line, so the source is complete before the
    // cache is written for it.
    std::ofstream(source) << "audio";
    peaks::writePeakCache(folder, source, std::vector<float>{0.0f, 0.5f, 1.0f, 0.25f});
    const fmt::Bytes cache = test::readFile(peaks::peakCachePath(folder, source));
    seeds.add(0, cache);
    seeds.add(1, cache);
}

// Two lines, each with a set's name and the path of an audio file, one name with a long
// hexadecimal ending and one with a short one.
void retiredLists(const files::path& root)
{
    SeedFolder seeds(root, "retired_list");
    seeds.add(fmt::asBytes(std::string("Snare-0123456789abcdef.qub//music/Snare.wav\nKick-1.qub//music/Kick.wav\n")));
}

// The same places text serves both modes: bare for mode 0, and as an attribute value inside a
// whole settings file for mode 1.
void libraryLocations(const files::path& root)
{
    SeedFolder seeds(root, "library_locations");
    lib::LibraryLocations places = lib::LibraryLocations::fromText("/home/user/Brontal6", "");
    const std::string text = places.toText();
    seeds.add(0, fmt::asBytes(text));
    std::string attribute;
    // A quote in the text would end the val attribute early, so it becomes an entity and the XML
    // parser turns it back into a quote.
    for (const char c : text)
        attribute += c == '"' ? std::string("&quot;") : std::string(1, c);
    const std::string settings = R"(<?xml version="1.0" encoding="UTF-8"?><PROPERTIES>)"
                                 R"(<VALUE name="ui.library.locations" val=")" +
                                 attribute + R"("/></PROPERTIES>)";
    seeds.add(1, fmt::asBytes(settings));
}

// A small INI text with two sections, passed without a mode byte.
void renderAheadSettings(const files::path& root)
{
    SeedFolder seeds(root, "render_ahead");
    seeds.add(fmt::asBytes(std::string("[REAPER]\nrenderaheadlen=200\nworkrender=1\n[audioconfig]\nbsize=512\n")));
}

// Two magic strings are enough here, since the target is about streaming. With its blocks of 256
// frames, the 700-frame sample gives two full blocks and then 188 frames, and the 300-frame stereo
// one a full block and then 44, so both end inside a block.
void legacyStreams(const files::path& root)
{
    SeedFolder seeds(root, "legacy_stream");
    const auto audio = [](std::size_t frames, int channels) {
        return lib::WavData::fromFloat(test::noise(frames * channels, static_cast<std::uint32_t>(frames)), channels,
                                       44100, 16);
    };
    for (const std::string magic : {"Qub_v3.0", "Qub_v4.0"})
        seeds.add(test::LegacyFile({magic,
                                    {{.audio = audio(700, 1), .flac = true}, {.audio = audio(300, 2)}},
                                    {0.1f, 0.8f}})
                      .bytes);
}

// The span borrows the text. Passing a temporary string is fine as long as the span is used within
// the same statement, as the add calls below do.
fmt::ByteSpan textBytes(std::string_view text)
{
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// Mode 0 gets a bare minidump, mode 1 an upload body that carries the same dump beside two text
// fields, and mode 2 a metadata file with two entries.
void crashDumps(const files::path& root)
{
    SeedFolder seeds(root, "crash_dump");
    const auto dump = test::makeMinidump({.modules = {"C:\\Host\\host.exe", "/home/ann/Brontal 6.vst3"},
                                          .processId = 7, .processCreateSeconds = 9});
    seeds.add(0, textBytes(dump));
    seeds.add(1, textBytes(test::multipartBody({{"plugin.name", "Brontal 6"}, {"note", "ann's session"}},
                                               {{"upload_file_minidump", dump}})));
    seeds.add(2, textBytes(test::crashDatabaseMetadata({{"a.dmp", 2, false}, {"b.dmp", 1, true}})));
}

// Mode 0 gets a crash report, mode 1 a small JSON text and mode 2 just a file name.
void crashReports(const files::path& root)
{
    SeedFolder seeds(root, "crash_report");
    const std::string ips = R"({"app_name":"Host"}
{"procName":"Host","procPath":"/Applications/Host.app/Contents/MacOS/Host","pid":4321,"faultingThread":0,
 "exception":{"type":"EXC_BAD_ACCESS","signal":"SIGSEGV"},"procLaunch":"2024-01-15 10:20:00.00 +0100",
 "usedImages":[{"name":"libc","path":"/usr/lib/libc.dylib","uuid":"u0","base":4096,"size":10},
               {"name":"Brontal 6","path":"/Users/ann/Brontal 6.vst3/Contents/MacOS/Brontal 6","uuid":"u1"}],
 "threads":[{"id":1,"name":"bt6-streamer","frames":[{"imageIndex":0,"imageOffset":16,"symbol":"\u0041"},
                                                   {"imageIndex":1,"imageOffset":2}]}],
 "lastExceptionBacktrace":[{"imageIndex":1}]}
)";
    seeds.add(0, textBytes(ips));
    // Packs the awkward JSON cases together: a negative number with an exponent, a surrogate pair
    // that stands for one character, and the key "a" twice with values of different types.
    seeds.add(1, textBytes(R"({"a":[1,-2.5e3,true,false,null,"\uD83D\uDE00"],"a":{}})"));
    seeds.add(2, textBytes("1797466219000-0123456789abcdef0123456789abcdef.3.env"));
}

// Modes 0 and 1 take a whole archive, and mode 2 takes the object container that is otherwise the
// archive's blob.
void documentArchives(const files::path& root)
{
    SeedFolder seeds(root, "document_archive");
    const std::vector<ara::ObjectRecord> records{
        {.name = "Kick", .order = 1, .clipIds = {"mod-a", "mod-b"}, .sourceIds = {"src-a"}, .state = {1, 2, 3}}};
    const auto container = ara::writeObjectContainer(records);
    const auto state = state::writeStateBlock(*state::busySession());
    // The first track carries a real state block and an empty id among its ids; the second has no
    // name, a pending order and a one-byte state.
    const ara::DocumentArchive archive{
        .blob = container,
        .tracks = {{.name = "Kick", .order = 3, .ids = {"mod-a", ""}, .state = state},
                   {.name = "", .order = ara::pendingTrackOrder, .ids = {"mod-c"}, .state = {4}}}};
    for (std::uint8_t mode : {0, 1})
        seeds.add(mode, ara::writeDocumentArchive(archive));
    seeds.add(0, ara::writeDocumentArchive({}));
    seeds.add(2, container);
}

// Mode 0 gets one file for each server answer, mode 1 a JSON list, and mode 2 a plain list of
// names.
void communityAnswers(const files::path& root)
{
    SeedFolder seeds(root, "community_answers");
    // The repeated letters give the hash fields 64 hexadecimal digits, the length of a SHA-256 in
    // hex, so the answers are not turned down for their length.
    const std::string answers[] = {
        R"({"status":"success","total":2,"page":1,"items":[{"kind":"qub","id":"a1","tags":["dry"],"stats":{"samples":4},
            "rating":{"avg":4.5,"count":2},"me":{"liked":true,"stars":3},"wave":"AAEC",
            "preview":{"art":1,"level":"ff","url":"https://cdn.example/community-preview/a/b/c.flac"}},
            {"kind":"collection","id":"c1","count":3}]})",
        R"({"status":"success","qub":{"id":"a1","description":"d","articulations":[{"index":1,"previews":[]}]}})",
        R"({"status":"success","collection_id":"c1","folder":"Kit","expires":5,"items":[{"id":"a1","version":1,
            "url":"https://objects.example/community/live/a1/v1/k.qub","sha256":")" +
            std::string(64, 'a') + R"(",
            "size":10,"file":"k.qub"}]})",
        R"({"status":"success","upload_id":")" + std::string(32, 'b') + R"(","put_url":"https://x/","put_method":"PUT",
            "put_headers":{"x-amz-checksum-sha256":"x","content-length":"1"},"qub_id":"q1","handle":"h","version":1})",
        R"({"status":"success","handle":"h","items":[{"id":"a1","state":"live","gets_30d":[1,2.5],
            "refusal":{"code":"store_samples","samples":[{"art":1,"group":2,"rr":0}],"original":{"id":"o1"}}}]})",
        R"({"status":"success","packs":[{"id":"pack-1","name":"Studio","bytes":10,"included":true},
            {"id":"pack-2","name":"Live","bytes":20,"installable":false}]})",
        R"({"status":"success","libraries":[{"id":"kit-1","name":"Kit","bytes":30,"owned":true,
            "page":"https://shop.example/kit-1","packs":["pack-1","pack-2"]}]})",
        R"({"status":"success","library":{"id":"kit-1","name":"Kit","bytes":30,"description":"Dry",
            "clips":[{"name":"Groove","url":"https://objects.example/store-preview/kit-1/groove.flac"}]}})",
        R"({"status":"success","version":"6.0.14"})",
        R"({"status":"success","folder":"Studio","version":"3","files":[{"name":"kick.qub","size":10,
            "sha256":")" +
            std::string(64, 'c') + R"(","url":"https://objects.example/store/pack-1/kick.qub"}]})",
    };
    for (const auto& answer : answers)
        seeds.add(0, fmt::asBytes(answer));
    seeds.add(1, fmt::asBytes(R"([{"id":"a1","d":"AAAA","liked_at":3,"got_version":1,"got_at":2}])"));
    // The three lines end in three ways: with CR LF, with LF alone and with nothing.
    seeds.add(2, fmt::asBytes(std::string("included-library\r\nstudio-drums\nlive")));
}

// Besides its named values the record carries an entry under key 9 whose value is already encoded
// CBOR.
void communityRecords(const files::path& root)
{
    SeedFolder seeds(root, "community_record");
    const fmt::community::CommunityRecord record{"abc123", "Drummer", 2, 1797466219,
        {{9, fmt::cbor::encodeText("kept")}}};
    // The result is dereferenced without a test, so the record above has to stay one that the
    // encoder accepts.
    seeds.add(*fmt::community::encodeCommunityRecord(record));
}

// Each line is a key, a tab and a path. The paths contain spaces, the second names a folder
// instead of a file, and only the last line ends in CR LF.
void fileLedgers(const files::path& root)
{
    SeedFolder seeds(root, "file_ledger");
    seeds.add(fmt::asBytes(std::string("drums\t/home/ann/Qub Files/Store/Studio Drums/Kit A.qub\n"
                                       "drums\t/home/ann/Qub Files/Store/Studio Drums\nabc123\t/home/ann/c.qub\r\n")));
}

// Two sets under two modes make four files. Both sets are written to the same name, so each is
// read back before the next replaces it.
void communityCopies(const files::path& root)
{
    SeedFolder seeds(root, "community_copy");
    for (const auto& set : {test::SampleSet::kit(), test::SampleSet::everything(40)}) {
        const auto path = set.write("copy-seed.qub");
        for (std::uint8_t mode : {0, 1})
            seeds.add(mode, test::readFile(path));
    }
}

// The first share lists the same member twice, so duplicates are in the seeds from the start. The
// second is stopped, has no tags, and its member leaves out "rel".
void folderShares(const files::path& root)
{
    SeedFolder seeds(root, "folder_share");
    const std::string member = R"({"path":"/drums/Kick 1.wav","rel":"Kick 1.wav","name":"Kick 1","drum":"kick",)"
                               R"("state":"waiting","qub_id":"","reason":""})";
    seeds.add(fmt::asBytes(R"({"v":1,"folder":"/drums","name":"Punchy Hits","description":"Dry","drum":"kick",)"
                           R"("handle":"drummer","collection_id":"","stopped":false,"tags":["dry","rock"],)"
                           R"("members":[)" +
                           member + "," + member + "]}"));
    seeds.add(fmt::asBytes(R"({"v":1,"folder":"/d","name":"N","description":"","drum":"snare","handle":"",)"
                           R"("collection_id":"","stopped":true,"tags":[],"members":[{"path":"/d/a.wav",)"
                           R"("name":"a","drum":"snare","state":"live","qub_id":"q1","reason":""}]})"));
}

/// The first byte picks the name: WAV, AIFF, FLAC, Ogg Vorbis or MP3.
void memberAudio(const files::path& root)
{
    SeedFolder seeds(root, "member_audio");
    const auto hit = drums::render({}, 8000);
    const std::span<const float> start = std::span(hit).first(std::min<std::size_t>(hit.size(), 400));
    for (const int bits : {16, 24, 32})
        seeds.add(0, test::readFile(drums::writeWav(test::scratchPath("member.wav"), start, 8000, bits)));
    fmt::Bytes cut = test::readFile(drums::writeWav(test::scratchPath("member.wav"), start, 8000, 24));
    cut.resize(cut.size() / 2);
    seeds.add(0, cut);
    // Headers that lie: data claimed far past the end, and more channels than any frame could hold.
    const auto patched = [&](std::string_view chunk, std::size_t offset, std::uint32_t value, std::size_t width) {
        // Starts from a fresh WAV each time, so one patch never carries over into the next.
        fmt::Bytes wav = test::readFile(drums::writeWav(test::scratchPath("member.wav"), start, 8000, 16));
        // The offset counts from the first letter of the chunk's id. Four letters and a four-byte
        // size come first, so offset 4 is the size itself, and offset 10 in "fmt " is the channel
        // count, behind the two-byte format tag. The chunk has to be present, or the position
        // would lie past the end.
        const auto at = static_cast<std::size_t>(std::ranges::search(wav, chunk).begin() - wav.begin()) + offset;
        // WAV fields are little-endian, so the lowest byte goes first; width keeps a two-byte
        // field from spilling into its neighbour.
        for (std::size_t i = 0; i < width; ++i)
            wav[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
        return wav;
    };
    seeds.add(0, patched("data", 4, 0xFFFFFFFF, 4));
    seeds.add(0, patched("fmt ", 10, 0xFFFF, 2));
    fmt::Bytes frames; // MPEG-1 layer III, 128 kbit/s, 48 kHz, mono
    for (int i = 0; i < 8; ++i) {
        fmt::putText(frames, "\xFF\xFB\x94\xC0");
        // Four header bytes and 380 zeros make 384, the length of such a frame: 144 × 128000 /
        // 48000. Each header therefore stands where a decoder looks for the next one.
        fmt::putZeros(frames, 380);
    }
    seeds.add(4, frames);
    for (const auto& [mode, format] :
         {std::pair<std::uint8_t, juce::AudioFormat*>{1, new juce::AiffAudioFormat}, {2, new juce::FlacAudioFormat}}) {
        // The elements of the braced list are const and cannot be moved from, so they are raw
        // pointers, and each pass takes over its own format here.
        const std::unique_ptr<juce::AudioFormat> owned(format);
        juce::MemoryBlock encoded;
        {
            // The writer owns the memory stream. The inner scope destroys both before encoded is
            // read, because the writer finishes the file and the stream trims the block to its
            // real size only when they go.
            const std::unique_ptr<juce::AudioFormatWriter> writer(
                format->createWriterFor(new juce::MemoryOutputStream(encoded, false), 8000, 1, 16, {}, 0));
            const float* channels[]{start.data()};
            writer->writeFromFloatArrays(channels, 1, static_cast<int>(start.size()));
        }
        seeds.add(mode, {static_cast<const std::uint8_t*>(encoded.getData()), encoded.getSize()});
    }
}

// Modes 0 and 1 get both sets as whole files; mode 2 gets only a path as text.
void setSnapshots(const files::path& root)
{
    SeedFolder seeds(root, "set_snapshot");
    for (const auto& set : {test::SampleSet::kit(), test::SampleSet::everything(40)}) {
        const auto path = set.write("snapshot-seed.qub");
        for (std::uint8_t mode : {0, 1})
            seeds.add(mode, test::readFile(path));
    }
    seeds.add(2, fmt::asBytes(std::string("/Unsaved/0123456789abcdef/0123456789abcdef-42.qub")));
}

// Mode 0 gets one marker as JSON. The list for mode 1 has two markers with the same time and their
// names out of order, so the time alone cannot rank them.
void sessionMarkers(const files::path& root)
{
    SeedFolder seeds(root, "session_marker");
    seeds.add(
        0,
        fmt::asBytes(std::string(
            R"({"hostPath":"/opt/host/Host","host":"Host","format":"VST3","version":"6.0.13","releasePrefix":"brontal6@",)"
            R"("startMs":1797465619000,"beatMs":1797466219000,"logFile":"log-aa.txt","crashSdk":false,)"
            R"("sourceCommit":"unknown","pid":4242,"installId":"i","standalone":true})")));
    seeds.add(
        1, fmt::asBytes(std::string("session marker-bb.json 1797465619000\nsession marker-aa.json 1797465619000\n")));
}

// The text values contain spaces, brackets and colons, and the numbers include a negative one, so
// the written profile tests more than plain words. Both modes start from the same text.
void gpuProfiles(const files::path& root)
{
    SeedFolder seeds(root, "gpu_profile");
    const kitsense::GpuProfile profile{.version = "6.0.13",
                                       .adapter = "GPU [10de:2484]",
                                       .driver = "535.1",
                                       .state = "bad:null depth",
                                       .width = 2,
                                       .gpu_ms = 1.5,
                                       .cpu_ms = 3.25,
                                       .stride_ms = 10.0,
                                       .null_db = -120.0,
                                       .gpu_cpu_ms = 0.5,
                                       .cpu_cpu_ms = 3.0,
                                       .busy_ms = 1.25,
                                       .at = 1797466219};
    for (std::uint8_t mode : {0, 1})
        seeds.add(mode, fmt::asBytes(kitsense::writeGpuProfileText(profile)));
}

} // namespace

void hitEmbeddings(const files::path& root)
{
    SeedFolder seeds(root, "hit_embedding");
    map::HitEmbeddingWeights weights;
    // Gives each class a prototype with a single 1, in the column of its row number, wrapping
    // round when there are more classes than columns. With an embedding size of 4, row 5 would use
    // column 1, which is index 5 × 4 + 1 = 21.
    for (std::size_t row = 0; row < map::spectrumLayout::classCount; ++row)
        weights.prototypes[row * map::spectrumLayout::embeddingSize + row % map::spectrumLayout::embeddingSize] = 1.0f;
    weights.dense.biases.front() = 0.5f;
    const auto file = map::encodeHitEmbedding(weights);
    for (std::uint8_t mode : {0, 1})
        seeds.add(mode, file);
}

// Each generator has its own target folder and reads back the scratch files it writes, so their
// order does not matter. A new target needs a function above and a call here.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: fuzz_seeds FOLDER\n";
        return 2;
    }
    // Made absolute before anything else is set up, so a relative FOLDER means the directory that
    // the tool was started in.
    const files::path root = files::absolute(argv[1]);
    // Has to live until the end of main, as the generators below write their scratch files while
    // it is in place.
    const test::PrivateHome home;
    sampleSets(root);
    legacySets(root);
    stateBlocks(root);
    mapBlocks(root);
    wavFiles(root);
    morphBanks(root);
    libraryIndex(root);
    weightFiles(root);
    mp3Files(root);
    recordings(root);
    measurementFiles(root);
    peakCaches(root);
    retiredLists(root);
    libraryLocations(root);
    renderAheadSettings(root);
    legacyStreams(root);
    communityAnswers(root);
    communityRecords(root);
    crashDumps(root);
    crashReports(root);
    documentArchives(root);
    fileLedgers(root);
    communityCopies(root);
    folderShares(root);
    memberAudio(root);
    setSnapshots(root);
    sessionMarkers(root);
    gpuProfiles(root);
    hitEmbeddings(root);
    return 0;
}
