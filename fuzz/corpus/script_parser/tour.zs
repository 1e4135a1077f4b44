# The demo's tour: ZORTSR resident, the front end playing the first disc, the LCD after each step.
echo == ZORTSR goes resident
run ZORTSR
start ZOR
wait 3s
echo == The first disc plays
lcd
echo == Next Track on the gamepad
press NextTrack
wait 300ms
release NextTrack
wait 1500ms
lcd
echo == The lyrics panel: Select held and Down
press Select
wait 300ms
press Down
wait 300ms
release Down
wait 300ms
release Select
wait 1s
lcd
echo == Down scrolls the lyrics
press Down
wait 300ms
release Down
wait 300ms
press Down
wait 300ms
release Down
wait 1s
lcd
echo == Play leaves the panel
press Play
wait 300ms
release Play
wait 1s
lcd
echo == The mixer view: keypad point, then keypad plus turns the volume up
type KP.
wait 1s
type KP+
wait 1s
lcd
echo == Keypad Enter leaves the mixer view
type KPEnter
wait 1500ms
lcd
echo == Next Disc: the player ends, the front end starts the next disc
press NextDisc
wait 300ms
release NextDisc
wait 3s
lcd
echo == Stop ends the player; Esc at the front end ends it
press Stop
wait 300ms
release Stop
wait 1s
type Esc
end
