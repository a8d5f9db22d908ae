/*
 * Turns key presses into a `KeyAction` or an add request for the hooks. A nudge key that took
 * effect is kept in `repeatingKeyCode` and repeated by `keyRepeat`, and a held add key is kept in
 * `heldAddKeyCode` so that it adds once. Releases are found by asking whether the key is still
 * down, and `stopAll` drops both when the lane loses the focus.
 */
#include "ui/edit/detail/LaneKeys.h"

namespace bt6::ui::edit {
namespace {

using juce::KeyPress;
using logic::Key;
using Kind = logic::LaneIntent::Kind;

constexpr int repeatDelayMs = 300, repeatIntervalMs = 45, addKeyWatchMs = 10;

bool isAnyOf(const KeyPress& key, std::initializer_list<int> codes)
{
    return std::ranges::any_of(codes, [&key](int code) {
        return key.getKeyCode() == code || static_cast<int>(key.getTextCharacter()) == code;
    });
}

bool isAddKey(const KeyPress& key)
{
    // Ctrl+A can arrive as character 1 instead of a letter.
    const bool controlCharacter = key.getTextCharacter() > 0 && key.getTextCharacter() < ' ';
    return isAnyOf(key, {'A', 'a'}) && !key.getModifiers().isCtrlDown() && !key.getModifiers().isAltDown() &&
           !controlCharacter;
}

std::optional<logic::KeyAction> actionFor(const KeyPress& key)
{
    const bool shift = key.getModifiers().isShiftDown(), alt = key.getModifiers().isAltDown();
    // The first match wins. The plus and minus keys ignore Shift, which many layouts need to type
    // them and which would otherwise make the step coarse.
    const struct {
        bool pressed;
        logic::KeyAction action;
    } bindings[] = {
        {key.isKeyCode(KeyPress::leftKey), {Key::Left, shift, alt}},
        {key.isKeyCode(KeyPress::rightKey), {Key::Right, shift, alt}},
        {isAnyOf(key, {'-', '_', KeyPress::numberPadSubtract}), {Key::Left}},
        {isAnyOf(key, {'+', '=', KeyPress::numberPadAdd}), {Key::Right}},
        {key.isKeyCode(KeyPress::upKey), {Key::Up, shift}},
        {key.isKeyCode(KeyPress::downKey), {Key::Down, shift}},
        {isAnyOf(key, {'['}), {Key::PrevHit}},
        {isAnyOf(key, {']'}), {Key::NextHit}},
        {isAnyOf(key, {'R', 'r', KeyPress::deleteKey, KeyPress::backspaceKey}), {Key::Remove}},
        {key.isKeyCode(KeyPress::escapeKey), {Key::Cancel}},
    };
    for (const auto& binding : bindings)
        if (binding.pressed)
            return binding.action;
    return std::nullopt;
}

bool repeats(Key key) noexcept
{
    return key == Key::Left || key == Key::Right;
}

} // namespace

LaneKeys::LaneKeys(juce::Component& owner, Hooks laneHooks) : lane(owner), hooks(std::move(laneHooks)) {}

bool LaneKeys::wantsKey(const KeyPress& key)
{
    const auto action = actionFor(key);
    return isAddKey(key) ||
           (action && (repeats(action->key) || action->key == Key::PrevHit || action->key == Key::NextHit));
}

bool LaneKeys::keyPressed(const KeyPress& key)
{
    if (isAddKey(key))
        return addKeyPressed(key.getKeyCode());

    const auto action = actionFor(key);
    if (!action)
        return false;
    // The system's own repeat of the held key is swallowed, but reported as used.
    if (key.getKeyCode() == repeatingKeyCode)
        return true;

    const auto outcome = hooks.act(*action);
    // Only a nudge that took effect starts repeating, so a key pressed without a selection does
    // not leave a timer running.
    if (outcome == Kind::Nudge && repeats(action->key)) {
        repeatingKeyCode = key.getKeyCode();
        repeatingAction = *action;
        keyRepeat.startTimer(repeatDelayMs);
    }
    return outcome != Kind::None;
}

void LaneKeys::keyReleased()
{
    if (repeatingKeyCode && !KeyPress::isKeyCurrentlyDown(*repeatingKeyCode))
        stopRepeat();
    forgetReleasedAddKey();
}

void LaneKeys::stopRepeat()
{
    keyRepeat.stopTimer();
    repeatingKeyCode.reset();
}

void LaneKeys::stopAll()
{
    stopRepeat();
    addKeyWatch.stopTimer();
    heldAddKeyCode.reset();
}

void LaneKeys::repeat()
{
    // Checked at each tick, so the repeat ends even if no release was reported.
    const bool held = repeatingKeyCode && KeyPress::isKeyCurrentlyDown(*repeatingKeyCode) &&
                      lane.hasKeyboardFocus(false) && lane.isEnabled();
    if (held && hooks.act(repeatingAction) != Kind::None)
        keyRepeat.startTimer(repeatIntervalMs);
    else
        stopRepeat();
}

bool LaneKeys::addKeyPressed(int keyCode)
{
    // Refused before the key is recorded, so it remains free for others.
    if (!hooks.canAdd())
        return false;
    if (!heldAddKeyCode) {
        heldAddKeyCode = keyCode;
        // Polls for the release, as `keyReleased` may not be called; until then further presses
        // are used up without adding.
        addKeyWatch.startTimer(addKeyWatchMs);
        hooks.addAtPlayhead();
    }
    return true;
}

void LaneKeys::forgetReleasedAddKey()
{
    if (heldAddKeyCode && !KeyPress::isKeyCurrentlyDown(*heldAddKeyCode)) {
        heldAddKeyCode.reset();
        addKeyWatch.stopTimer();
    }
}

} // namespace bt6::ui::edit
