#!/usr/bin/env bash
# open-editor.sh SESSION_FILE: opens the session in Ardour's window on the current X display (1920x1080, no window
# manager), clicks through as a user would and double-clicks the plug-in in the mixer strip. Prints
# "editor: TITLE" and exits 0 once the plug-in's editor window shows; exits 1 when it does not within a minute.
set -uo pipefail

session=$1
deadline=$((SECONDS + 60))

/usr/bin/ardour --no-splash --no-announcements "$session" >"${TMPDIR:-/tmp}/ardour-window.log" 2>&1 &
ardour=$!
trap 'kill $ardour 2>/dev/null; wait $ardour 2>/dev/null' EXIT

visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
named_windows() { xdotool search --onlyvisible --name '.' 2>/dev/null | head -1; }

# Each stop on the way: a nameless notice that the audio device changed, the audio setup, then the session window.
backend_chosen=0
until [ -n "$(visible ' - Ardour$')" ]; do
    ((SECONDS < deadline)) || exit 1
    sleep 1
    setup=$(visible '^Audio/MIDI Setup$')
    if [ -n "$setup" ] && ((!backend_chosen)); then
        eval "$(xdotool getwindowgeometry --shell "$setup")"
        xdotool mousemove $((X + 287)) $((Y + 49)) click 1 # the audio system
        sleep 1
        xdotool mousemove $((X + 268)) $((Y + 94)) click 1 # "None (Dummy)"
        sleep 1
        xdotool mousemove $((X + 499)) $((Y + 351)) click 1 # Start
        backend_chosen=1
    elif [ -z "$(named_windows)" ]; then
        xdotool key Return
    fi
done

sleep 3
main=$(visible ' - Ardour$')
eval "$(xdotool getwindowgeometry --shell "$main")"
xdotool mousemove $((X + WIDTH - 23)) $((Y + 72)) click 1 # Mix
sleep 3
xdotool mousemove $((X + 324)) $((Y + 215)) click --repeat 2 --delay 80 1 # the plug-in in the track's strip

until editor=$(visible 'Brontal 6') && [ -n "$editor" ]; do
    ((SECONDS < deadline)) || exit 1
    sleep 1
done
echo "editor: $(xdotool getwindowname "$editor")"
