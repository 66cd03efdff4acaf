#!/bin/sh
# Under a window manager, the item editor knows where it stands from its first show: its dropped
# category list drops below its field, and a drag on its title moves it by just the drag:
#   item_editor_knows_its_place.sh OSVEDIT MAKE_DEMO_SAVES
# The window manager's frame is placed in a race with the toolkit's reading of it, so the editor
# is opened a few times. Exit 77 (skipped) when the X tools or the window manager are missing.
set -u
. "$(dirname "$0")/virtual_display.sh"
start_managed_editor "$1" "$2"

# Sets X, Y, WIDTH and HEIGHT to the window's place and size on the screen.
place() { eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"; }
moved_to() { place "$editor"; [ "$X,$Y" = "$1" ]; }
editor_closed() { [ -z "$(xdotool search --onlyvisible --name '物品编辑器' 2>/dev/null)" ]; }
# Window coordinates of Combo1's arrow and of a point on the title picture Image1(0).
arrow_x=496 arrow_y=63 title_x=150 title_y=25

for round in 1 2 3; do
  open_item_editor
  place "$editor"; left=$X top=$Y bottom=$((Y + HEIGHT))
  xdotool mousemove --window "$editor" $arrow_x $arrow_y click 1
  within 100 showing 2 || { echo "round $round: the category list did not drop"; exit 1; }
  list=$(xdotool search --onlyvisible --classname osvedit 2>/dev/null | grep -vx "$editor" |
         head -n 1)
  place "$list"
  # Below the arrow's field and inside the editor, as seen on the screen.
  if [ "$X" -lt "$left" ] || [ "$X" -gt $((left + arrow_x)) ] || [ "$Y" -le $((top + arrow_y)) ] ||
     [ "$Y" -ge "$bottom" ]; then
    echo "round $round: the editor stands at $left,$top but its list dropped at $X,$Y"; exit 1
  fi
  xdotool key Escape
  within 100 showing 1 || { echo "round $round: the category list did not close"; exit 1; }

  xdotool mousemove --window "$editor" $title_x $title_y mousedown 1
  sleep 0.2
  xdotool mousemove_relative 25 15; sleep 0.1
  xdotool mousemove_relative 25 15; sleep 0.2
  xdotool mouseup 1
  if ! within 50 moved_to "$((left + 50)),$((top + 30))"; then
    echo "round $round: a drag of +50,+30 moved the editor from $left,$top to $X,$Y"; exit 1
  fi
  xdotool mousemove --window "$editor" 505 25 click 1
  within 100 editor_closed || { echo "round $round: the item editor did not close"; exit 1; }
done
echo "the item editor's list dropped below its field and a drag moved it by the drag, 3 times"
