#pragma once

#include "format/Qub6ReaderPolicy.h"
#include "format/audio/PayloadBlob.h"
#include "format/model/Qub6Model.h"

// Writing sample sets. A target that exists is replaced in one step by a complete file that has reached the disk;
// see `produceTarget` for the exceptions. Every file written here is unsigned. Any thread.
namespace bt6::fmt {

struct WriteOptions {
    bool legacyOrigin = false; ///< Marks the file as converted even if the model has no `legacy_origin`.
};

/// Every blob must be named by exactly one sample of the model.
Result<Unit> writeQub6(const std::string& target, const Qub6Model& model, std::span<const PayloadBlob> blobs,
                       WriteOptions options = {});

/// The same, holding only one payload at a time.
Result<Unit> writeQub6File(const std::string& target, const Qub6Model& model, std::span<const PayloadRef> refs,
                           const PayloadFetch& fetch, WriteOptions options = {});

/// Borrowed for one call.
struct RewriteSource {
    const std::string& path;
    const Qub6Model& model;
    Qub6ReaderPolicy policy{};
};

/// Writes the source's audio, byte for byte and verified, under a new model. The source may be the target.
Result<Unit> rewriteQub6Metadata(const std::string& target, const RewriteSource& source);

} // namespace bt6::fmt
