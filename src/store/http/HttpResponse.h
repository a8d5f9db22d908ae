#pragma once

#include <cstdint>
#include <string>

namespace bt6::core::store {

/// One HTTP answer: its status, its body and the headers that downloads check (each empty when absent).
struct HttpResponse {
    std::int32_t status = 0;
    std::string body;
    std::string location;
    std::string contentRange;
    std::string contentLength;
    std::string contentEncoding;

    /// Whether the answer carries exactly the bytes from `offset` to the end of a file of `size` bytes, without
    /// any coding: a 200 for offset 0, or a 206 whose Content-Range names that range and total.
    bool matchesRange(std::uint64_t offset, std::uint64_t size) const;
};

} // namespace bt6::core::store
