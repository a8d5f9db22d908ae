#pragma once

#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace bt6::ui::widgets {

template <typename Key>
struct ValueChange {
    Key key;
    float before = 0.0f;
    float after = 0.0f;
};

/// Switches values between where a gesture found them and where it left them.
template <typename Key>
class ValueChangesAction final : public juce::UndoableAction {
public:
    using Setter = std::function<void(Key, float)>;

    ValueChangesAction(Setter setter, std::vector<ValueChange<Key>> list) : set(std::move(setter)), changes(std::move(list)) {}

    bool perform() override
    {
        // When the step is recorded, the gesture has already put the values in place.
        if (!std::exchange(skipFirstPerform, false))
            apply(&ValueChange<Key>::after);
        return true;
    }

    bool undo() override
    {
        apply(&ValueChange<Key>::before);
        return true;
    }

    int getSizeInUnits() override { return 8 * static_cast<int>(changes.size() + 1); }

private:
    void apply(float ValueChange<Key>::*side) const
    {
        for (const auto& change : changes)
            set(change.key, change.*side);
    }

    const Setter set;
    const std::vector<ValueChange<Key>> changes;
    bool skipFirstPerform = true;
};

/// The values that one gesture may change: its own, which the control moves, and their siblings on the other lanes,
/// which are mirrored while the gesture covers all lanes.
template <typename Key>
class GestureValues {
public:
    using Getter = std::function<float(Key)>;
    using Setter = std::function<void(Key, float)>;

    struct Value {
        Key key;
        float value = 0.0f;
    };

    GestureValues() = default;
    GestureValues(Getter getter, Setter setter) : get(std::move(getter)), set(std::move(setter)) {}

    /// Both remember the current value, and ignore a key that is already followed.
    void addOwn(Key key)
    {
        if (!startOf(key))
            own.push_back({key, get(key)});
    }

    void addSibling(Key key)
    {
        if (!startOf(key))
            siblings.push_back({key, get(key)});
    }

    /// The value that the key had when the gesture began; nothing if it is not followed.
    std::optional<float> startOf(Key key) const
    {
        if (const auto found = std::ranges::find(own, key, &Value::key); found != own.end())
            return found->value;
        if (const auto found = std::ranges::find(siblings, key, &Sibling::key); found != siblings.end())
            return found->before;
        return std::nullopt;
    }

    /// The own keys that have left their start, with their current values.
    std::vector<Value> moved() const
    {
        std::vector<Value> result;
        for (const auto& start : own)
            if (const float value = get(start.key); value != start.value)
                result.push_back({start.key, value});
        return result;
    }

    /// A sibling that something else has moved, such as automation, starts anew from there and is not put back.
    void rebaseSiblings()
    {
        for (auto& sibling : siblings)
            if (const float value = get(sibling.key); value != sibling.written.value_or(sibling.before))
                sibling = {sibling.key, value};
    }

    /// Sets each sibling to its first target and puts those without one back. Call `rebaseSiblings` first.
    void mirror(const std::vector<Value>& targets)
    {
        for (auto& sibling : siblings) {
            const auto target = std::ranges::find(targets, sibling.key, &Value::key);
            if (target == targets.end()) {
                if (std::exchange(sibling.written, std::nullopt).value_or(sibling.before) != sibling.before)
                    set(sibling.key, sibling.before);
            } else if (get(sibling.key) != target->value) {
                set(sibling.key, target->value);
                sibling.written = get(sibling.key);
            }
        }
    }

    /// The action for what has changed, or null. Every value then starts anew from where it is.
    std::unique_ptr<juce::UndoableAction> settle()
    {
        std::vector<ValueChange<Key>> changes;
        for (auto& start : own)
            if (const float value = get(start.key); value != start.value)
                changes.push_back({start.key, std::exchange(start.value, value), value});

        for (auto& sibling : siblings) {
            const float value = get(sibling.key);
            if (sibling.written == value && value != sibling.before)
                changes.push_back({sibling.key, sibling.before, value});
            sibling = {sibling.key, value};
        }

        if (changes.empty())
            return nullptr;
        return std::make_unique<ValueChangesAction<Key>>(set, std::move(changes));
    }

private:
    struct Sibling {
        Key key;
        float before = 0.0f;
        std::optional<float> written = {}; ///< Where the mirroring left it.
    };

    Getter get;
    Setter set;
    std::vector<Value> own;
    std::vector<Sibling> siblings;
};

} // namespace bt6::ui::widgets
