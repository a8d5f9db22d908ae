#pragma once

#include "ara/instance/InstanceBinding.h"
#include "processor/Brontal6AudioProcessor.h"

#include <memory>

namespace bt6 {

/// A processor bound through a binding of its own, which it owns among its extensions. The binding owns the port
/// through which it reaches the processor.
struct BoundInstance {
    std::shared_ptr<ara::InstanceBinding> binding;
    std::unique_ptr<Brontal6AudioProcessor> processor;
};

/// Message thread.
BoundInstance makeBoundInstance(ara::HostProfile host, Extensions extensions = {});

/// The binding among the extensions, or null for an instance that no host's document binds.
ara::InstanceBinding* documentBinding(const Extensions& extensions) noexcept;

/// The processor behind the port of an instance of the document; null without one.
Brontal6AudioProcessor* processorOf(ara::ProcessorPort* port) noexcept;

} // namespace bt6
