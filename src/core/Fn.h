#pragma once

#include <functional>

namespace bt6::fn {

/// A callback that can be stored and copied. An empty one stands for none.
template <typename Signature>
using Fn = std::function<Signature>;

} // namespace bt6::fn
