# The steps of a division through the real window, by xdotool: sourced by the smoke test and the
# screenshot script, so that the two follow the window's layout from one place.

# focus_window WINDOW: raises the window and gives it the keyboard, waiting until it has it.
focus_window() {
    xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus --sync "$1"
}

# divide_in_window WINDOW SOURCE N: types SOURCE into the source box and N into the record box,
# then presses Start.
divide_in_window() {
    local window=$1 source=$2 records=$3
    focus_window "$window"
    xdotool mousemove --window "$window" 100 26 click 1
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$source"
    xdotool mousemove --window "$window" 40 90 click 1
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$records"
    xdotool mousemove --window "$window" 245 80 click 1
}

# open_options WINDOW SIZE: opens the options panel and types SIZE into "Max. file size" (in MB,
# the unit it starts with).
open_options() {
    local window=$1 size=$2
    focus_window "$window"
    xdotool mousemove --window "$window" 148 91 click 1
    sleep 0.3
    xdotool mousemove --window "$window" 156 126 click 1
    xdotool key ctrl+a BackSpace
    xdotool type --delay 5 "$size"
}
