#pragma once

#include <mutex>
#include <optional>

namespace bt6 {

/// Puts off the audio device's prepare and release calls while an export is using the processor. Any thread.
class PrepareRequest {
public:
    enum class Kind { Prepare = 1, Release = 2 };

    struct Call {
        Kind kind = Kind::Prepare;
        double sampleRate = 0.0;
        int blockSize = 0;
        int deferredCalls = 0; ///< how many were put off during the export, this last one included

        bool operator==(const Call&) const = default;
    };

    void beginExport();

    /// The last call that was put off, which the exporter now makes.
    std::optional<Call> endExport();

    /// True when the call has been noted instead, and must do nothing.
    bool defer(const Call& call);

private:
    std::mutex mutex;
    bool exportRunning = false;
    std::optional<Call> last;
};

} // namespace bt6
