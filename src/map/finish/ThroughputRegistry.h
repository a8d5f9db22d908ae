#pragma once

#include "map/finish/StageTimer.h"

#include <map>
#include <mutex>
#include <optional>

namespace bt6::map {

/// How fast the last job of each kind was, so that the next can be estimated before it has measured anything.
/// Any thread.
class ThroughputRegistry {
public:
    /// The one that all sessions of the process share.
    static ThroughputRegistry& instance();

    /// Remembers the stages that ran long enough to tell.
    void publish(int kind, int rate, const finish::Fwk6& timer);

    /// Samples per second; 0 when unknown.
    double lookup(int kind, finish::Stage stage, int rate) const;

    /// For what the job has left of a stage, at the better of its own speed and the remembered one.
    /// Nothing when work is left and neither is known.
    std::optional<double> secondsLeft(int kind, finish::Stage stage, int rate, const finish::Fwk6& timer) const;

private:
    mutable std::mutex mutex;
    std::map<std::tuple<int, finish::Stage, int>, double> speeds;
};

} // namespace bt6::map
