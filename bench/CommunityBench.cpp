// The community client against the loopback service: how long a shutdown takes while a transfer stands still, and
// how fast a large set downloads, with its memory flat.

#include "FigureTable.h"
#include "store/FileIo.h"
#include "store/community/CommunityHost.h"
#include "store/host/StoreHost.h"
#include "support/LoopbackStore.h"
#include "support/PrivateHome.h"
#include "support/ProcessResources.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

namespace bt6::bench {
namespace {

namespace files = std::filesystem;
using namespace core::store;
using namespace core::store::community;

// Times `shutdown()` alone, through manual time: creating the store and host, starting the request
// and tearing down are left out.
void communityShutdownInStalledTransfer(benchmark::State& state)
{
    test::LoopbackService service;
    // The stall is far longer than the 200 ms aimed at, so a shutdown that waited for the transfer
    // would stand out at once.
    service.setFaults(R"({"stall": {"seconds": 120}})");
    for (auto _ : state) {
        StoreHost store(test::loopbackStoreSetup(service));
        auto host = std::make_unique<CommunityHost>(store);
        // The service outlives the iterations and its list of requests keeps growing, so the count
        // is taken before the fetch. Waiting for it to change proves that this iteration's request
        // has arrived; without that, the shutdown might find nothing under way.
        const auto seen = service.requests("api").size();
        host->fetchCatalog({}, {});
        while (service.requests("api").size() == seen)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const auto start = std::chrono::steady_clock::now();
        host->shutdown();
        const auto took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(took);
        // The host goes before the store that it was built on.
        host.reset();
        store.shutdown();
    }
}
BENCHMARK(communityShutdownInStalledTransfer)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);
BT6_FIGURE({"Community host shutdown during a stalled transfer", "communityShutdownInStalledTransfer", wallMs,
    Aim::AtMost, 200.0, "ms"});

void communityDownloadOfALargeSet(benchmark::State& state)
{
    test::LoopbackService service;
    // The argument is in MiB: 512 << 20 is 536,870,912 bytes.
    const std::size_t bytes = static_cast<std::size_t>(state.range(0)) << 20;
    service.publish("large1", 1, "Large.qub", {}, {});
    // The row first: it writes an empty file, which the large one then replaces.
    {
        // One block of 1 MiB is written over and over, so the benchmark never holds the whole set
        // in memory itself. The enclosing scope closes the stream, which flushes the file before
        // anything downloads it.
        std::vector<char> block(1 << 20);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<char>(i * 131);
        std::ofstream out(service.stateFolder() + "/objects/community/live/large1/v1/Large.qub", std::ios::binary);
        for (std::size_t written = 0; written < bytes; written += block.size())
            out.write(block.data(), static_cast<std::streamsize>(block.size()));
    }
    StoreHost store(test::loopbackStoreSetup(service));
    if (const auto signedIn = store.storeAccount().signIn(store.transport(), test::LoopbackService::email,
            test::LoopbackService::password, nullptr);
        !signedIn.ok()) {
        state.SkipWithError(("no sign-in: " + std::string(codeName(signedIn.code)) + " " + signedIn.message).c_str());
        return;
    }
    HttpCommunityBackend backend(store.transport(), store.storeBackend(), store.setup().objects);
    DownloadItem item;
    if (!backend.requestDownload("large1", item, nullptr).ok()) {
        state.SkipWithError("no link");
        return;
    }
    const auto staging = test::scratchPath("Downloads/community-large1.part");
    double growthMb = 0.0;
    for (auto _ : state) {
        // Removed first, so that every download starts without a partial file.
        files::remove(staging);
        const double before = test::processResources().residentMb;
        const auto status = backend.fetchFile(item, staging, 0, {}, nullptr);
        // Compares resident memory before and after the fetch, so it shows what is still held when
        // the fetch returns. As it starts from 0, a shrinking process reads as no growth.
        growthMb = std::max(growthMb, test::processResources().residentMb - before);
        if (!status.ok())
            state.SkipWithError(status.message.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
    // `kIsRate` divides by the elapsed time, which `UseRealTime` makes wall time, so waiting on
    // the connection counts. The unit is 1 << 20 bytes: 512 MiB in 2 s reads as 256.
    state.counters["MB/s"] = benchmark::Counter(static_cast<double>(state.iterations() * bytes) / (1 << 20),
        benchmark::Counter::kIsRate);
    state.counters["resident growth MB"] = growthMb;
    files::remove(staging);
}
BENCHMARK(communityDownloadOfALargeSet)->Arg(512)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BT6_FIGURE({"Community download of a 512 MiB set over loopback TLS", "communityDownloadOfALargeSet/512", "MB/s",
    Aim::None, 0.0, "MB/s"});
BT6_FIGURE({"Resident memory growth during that download", "communityDownloadOfALargeSet/512",
    "resident growth MB", Aim::Below, 16.0, "MB"});

} // namespace
} // namespace bt6::bench
