#pragma once

#include <cstdint>
#include <memory>
#include <vector>

// Every change to an edited sample set is a command that can apply and revert itself any number of times.
// Message thread.
namespace bt6::ui::qubedit::logic {

class QubEditModel;

/// One undoable edit. It holds identities (uids, band ids, definition ids, slots) and values, never pointers into
/// the model.
class QubCmd {
public:
    virtual ~QubCmd() = default;

    /// False when the command refused and changed nothing.
    virtual bool apply(QubEditModel& model) = 0;
    virtual bool revert(QubEditModel& model) = 0;

    /// Bytes held: a fixed size for the kind plus the lengths of its strings and lists. Asked after `apply`.
    virtual std::uint64_t memoryCost() const = 0;

    /// The undo step's text.
    virtual const char* name() const = 0;
};

/// Takes the commands that the model executes: applies each and keeps it for undo.
class QubHistorySink {
public:
    virtual ~QubHistorySink() = default;

    /// Owns the command from now on; a refused one is destroyed. Returns whether it was applied.
    virtual bool perform(std::unique_ptr<QubCmd> command, QubEditModel& model) = 0;
};

/// The model's own sink when no view has installed one: keeps at most `maxEntries` commands and `maxCostBytes`, but
/// always the newest. It has no undo of its own.
class QubEditHistory : public QubHistorySink {
public:
    static constexpr std::size_t maxEntries = 60;
    static constexpr std::uint64_t maxCostBytes = 16'777'216;

    struct Entry {
        std::unique_ptr<QubCmd> command;
        std::uint64_t cost = 0;
    };

    bool perform(std::unique_ptr<QubCmd> command, QubEditModel& model) override;

    /// Empties both lists.
    void clear();

    const std::vector<Entry>& undoList() const { return undo; }

private:
    void trim();

    std::vector<Entry> undo;
    std::vector<Entry> redo;
};

} // namespace bt6::ui::qubedit::logic
