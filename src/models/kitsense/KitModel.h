#pragma once

#include "models/kitsense/KitSenseStatus.h"
#include "models/modelset/KitModelSet.h"
#include "models/onset/OnsetFrame.h"
#include "models/onset/OnsetNet.h"

namespace bt6::kitsense {

/// All that a kit-sense payload holds. It never changes, so an engine and its clones share one.
struct KitModel {
    /// `payload` is an onset-network section and a model set under a common header, or that section alone. When it
    /// is empty, the file `path` is read instead. Throws a model error for anything amiss.
    static std::shared_ptr<const KitModel> load(WipedBytes payload, const std::string& path);

    ModelKind kind() const noexcept;
    bool fitForRealTime() const;

    OnsetNet onsetNet;
    std::shared_ptr<const kitmodels::KitModelSet> modelSet; ///< May be null.
    StemValues thresholds{};
};

} // namespace bt6::kitsense
