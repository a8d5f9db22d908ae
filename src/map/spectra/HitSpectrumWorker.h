#pragma once

#include "core/Fn.h"
#include "core/Lane.h"
#include "core/threads/Worker.h"
#include "map/spectra/HitEmbeddingFile.h"
#include "map/spectra/HitSpectrum.h"

#include <deque>
#include <map>
#include <mutex>

namespace bt6::map {

enum class HitSpectrumStatus { Unknown, Pending, Ready, Failed };

/// Computes hit spectra on a thread of its own, which the first request starts, and keeps the results.
/// Not the audio thread. Work is never cancelled: a result that is no longer wanted is discarded.
class HitSpectrumWorker {
public:
    static constexpr std::size_t maxQueued = 128;
    static constexpr std::size_t maxResults = 9586; ///< beyond this the first stored goes
    static constexpr int lowestRate = 8000;
    static constexpr int highestRate = 768000;

    /// The network's tables come from this file, by default the shipped one, read by the worker's thread when it
    /// starts (HitEmbeddingFile.h).
    explicit HitSpectrumWorker(std::string embeddingFile = {});

    /// Copies the samples. False when the request is malformed or the queue full. It supersedes earlier ones for
    /// the same key.
    bool request(const HitSpectrumRequest& wanted);

    bool hasRoom() const;

    /// Whether the key has been asked for, or restored, since it was last forgotten.
    bool wasRequested(const HitSpectrumKey& key) const;

    /// `spectrum` is written when the answer is `Ready`; one too short for it gives `Unknown`.
    HitSpectrumStatus queryExact(const HitSpectrumKey& key, std::span<float> spectrum) const;

    /// The same for the newest result of a hit, whatever its window start.
    HitSpectrumStatus query(int lane, MapKind map, std::int64_t position, int rate, std::span<float> spectrum,
                            std::int64_t* windowStart = nullptr) const;

    /// Forgets all requests and results.
    void invalidate();

    /// Grows whenever the results are dropped or replaced.
    std::uint64_t generation() const;

    /// The track map's results and requests follow their hits into the other lane.
    void swapLanes(int a, int b);

    bool hasResultsAtOtherRate(int rate) const;

    /// Keeps the spectra whose key `translate` can change, and forgets all else. Returns their number.
    std::size_t remapAfterRateChange(const fn::Fn<bool(HitSpectrumKey&)>& translate);

    /// Visits, in key order, the spectra that no newer request has superseded. `visit` must not call the worker.
    void forEachSpectrum(const fn::Fn<void(const HitSpectrumKey&, const HitSpectrum&)>& visit) const;

    /// Forgets everything and takes these as finished.
    void replaceSpectra(const std::map<HitSpectrumKey, HitSpectrum>& spectra);

private:
    struct Job {
        HitSpectrumKey key;
        std::uint64_t sequence = 0;
        int hitOffset = 0;
        std::vector<float> samples;
    };

    struct Result {
        /// `Unknown` for a request that found the queue full and may be repeated.
        HitSpectrumStatus status = HitSpectrumStatus::Unknown;
        std::uint64_t sequence = 0;
        HitSpectrum spectrum{};
    };

    void run();
    bool takeJob(Job& job);
    void finishJob(const Result& result);

    // These expect the mutex to be held.
    bool startThread();
    bool isLatest(const HitSpectrumKey& key, std::uint64_t sequence) const;
    HitSpectrumStatus lookUp(const HitSpectrumKey& first, const HitSpectrumKey& last, std::span<float> spectrum,
                             std::int64_t* windowStart) const;
    void storeResult(const HitSpectrumKey& key, const Result& result);
    void forgetAll();

    const std::string embeddingPath; ///< empty for the shipped file
    mutable std::mutex mutex;
    std::uint64_t invalidations = 0;
    std::uint64_t requestCounter = 0;
    std::deque<Job> queue;
    std::optional<Job> running;                           ///< without its samples
    std::map<HitSpectrumKey, std::uint64_t> requestIndex; ///< the newest sequence of each key
    std::map<HitSpectrumKey, Result> results;
    std::deque<HitSpectrumKey> evictionOrder;
    core::Worker thread;
};

} // namespace bt6::map
