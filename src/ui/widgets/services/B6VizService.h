#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <vector>

namespace bt6::ui::viz {

/// The one clock behind everything that moves in the editor. It counts ticks, not wall time, so a late timer slows an
/// animation instead of making it jump. Message thread.
class B6VizService : public juce::Timer {
public:
    static constexpr int tickIntervalMs = 33;

    /// A client removes itself before it is destroyed. It may add and remove clients from inside `vizTick`.
    class Client {
    public:
        virtual ~Client() = default;
        virtual void vizTick(double clockSeconds) = 0;
        /// Whether the client wants ticks right now; as a rule, while it is showing.
        virtual bool vizActive() const = 0;
    };

    ~B6VizService() override;

    void addClient(Client*);
    void removeClient(Client*);

    /// One tick. The owner starts the timer.
    void timerCallback() override;

    double seconds() const noexcept { return clockSeconds; }

    /// While this answers false the clock stands still.
    std::function<bool()> gate;

private:
    bool isRegistered(const Client*) const;

    std::vector<Client*> clients;
    double clockSeconds = 0.0;
};

} // namespace bt6::ui::viz
