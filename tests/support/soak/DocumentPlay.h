#pragma once

#include <cstdint>
#include <memory>

namespace bt6::test {

/// A host's document of one snare track, which an instance of its own plays while the host edits the document: the
/// region moves, its audio is replaced, and another region comes and goes.
class DocumentPlay {
public:
    explicit DocumentPlay(double sampleRate);
    ~DocumentPlay();

    /// Message thread, with no audio running.
    void prepare(double sampleRate, int blockSize);
    /// Audio thread. Plays the document for the instance, `frames` at a time.
    void playBlock() noexcept;
    /// Message thread, while the audio may run. Each call makes the next edit of the round.
    void edit();

    /// Blocks whose output was not finite.
    int blocksNotFinite() const noexcept;
    int editsMade() const noexcept;
    /// The windows of the hits heard that the instance's capture ring keeps, as the long run counts them.
    double captureWindowsMb() const;

private:
    struct Document;
    std::unique_ptr<Document> document;
};

} // namespace bt6::test
