#!/usr/bin/env bash
# The stackrun executable as a user meets it: options, messages, exit codes and
# the headless summary line. Usage: cli_test.sh path/to/stackrun
set -u
bin="$1"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
passed=0
failed=0
# shellcheck source=expect.sh
. "$(dirname "$0")/expect.sh"

echo '[{"at": 1, "tap": [0.5, 0.5]}, {"at": 2, "up": true}]' > "$tmp/lift_without_down.json"
echo '[{"at": 1, "tap": [0.5' > "$tmp/broken.json"
echo '{"reachability": "sometimes"}' > "$tmp/bad_platform.json"
echo '[{"at": 0.5, "press": "Canvas/No/Such/Button"}]' > "$tmp/unknown_button.json"

expect help 0 'tool stairs' -- "$bin" --help
expect help-says-which-mode 0 '^headless \(--headless\):' -- "$bin" --help
expect unknown-option 2 "unknown option '--bogus'" -- "$bin" --bogus
expect bad-number 2 "--frames: expected a whole number" -- "$bin" --headless --frames x
expect bad-until 2 "--until: expected complete, fail or ended" -- "$bin" --headless --until soon
expect missing-scene 2 'content error: .*nope.json: cannot open the file' -- \
  "$bin" --headless --data "$tmp/d1" --scene scenes/nope.json
expect missing-script 2 'no such file' -- "$bin" --headless --data "$tmp/d1" --script "$tmp/none.json"
expect broken-script 2 'input script: .*broken.json: not valid JSON at line 2, column 1' -- \
  "$bin" --headless --data "$tmp/d1" --script "$tmp/broken.json"
expect unknown-button 2 'input script: .*No/Such/Button' -- \
  "$bin" --headless --data "$tmp/d1" --seconds 2 --script "$tmp/unknown_button.json"
expect bad-platform 2 'bad_platform.json.*reachability' -- \
  "$bin" --headless --data "$tmp/d1" --platform "$tmp/bad_platform.json"
expect check-content 0 'scenes/game.json: ok' -- "$bin" --check scenes/game.json
expect watch-is-for-the-window 2 '--watch works in the window' -- "$bin" --headless --watch
expect help-watch-in-window 0 '--watch +reload a content file' -- "$bin" --help
expect summary 0 '^\{.*"frames":300.*"scene":"scenes/smoke.json"' -- \
  "$bin" --headless --data "$tmp/d2" --scene scenes/smoke.json --seconds 5
expect first-launch-waits-for-privacy 0 '"sceneIndex":0' -- \
  "$bin" --headless --data "$tmp/d3" --seconds 3 --seed 1
expect stairs-tool-help 0 'AssignValues' -- "$bin" tool stairs --help
expect levels-table 0 'Level01 +stairs +20 ' -- "$bin" tool levels
expect levels-json 0 '"goodStepLabel": "X 1' -- "$bin" tool levels --json levels/level01.json
expect levels-bad-file 2 'content error: .*nope.json' -- "$bin" tool levels levels/nope.json
echo '{"object": {"name": "Flat", "components": [{"type": "LevelProperties", "InitCash": 5}]}}' \
  > "$tmp/no_finish.json"
expect levels-no-finish 2 'no_finish.json.*needs a finish line' -- "$bin" tool levels "$tmp/no_finish.json"
# The snapshot shows what a label says and where, and the bills in hand.
echo '[{"at": 0.3, "press": "Canvas/PP/Box/AcceptBtn"}, {"at": 2.5, "tap": [0.5, 0.3]}]' \
  > "$tmp/start.json"
expect snapshot 0 '"outcome":"running"' -- "$bin" --headless --data "$tmp/d4" --seed 1 --seconds 4 \
  --script "$tmp/start.json" --snapshot "$tmp/snap.json"
expect snapshot-hud-label 0 '"path":"Canvas/HUD/LevelLabel","rect":\[20(\.0)?,1720(\.0)?,480(\.0)?,1840(\.0)?\],"text":"LEVEL01"' -- \
  tr -d '\n ' < "$tmp/snap.json"
expect snapshot-bills 0 '"handBills": 4' -- cat "$tmp/snap.json"
expect snapshot-unwritable 1 'snapshot: .*' -- "$bin" --headless --data "$tmp/d4" --seconds 1 \
  --snapshot "$tmp/start.json/snap.json"
echo '{"seed": -3, "events": []}' > "$tmp/bad_recording.json"
expect bad-recording 2 'bad_recording.json: "seed" must be a whole number' -- \
  "$bin" --headless --data "$tmp/d5" --script "$tmp/bad_recording.json"
# A recording's run: its seed, screen and length, unless the options say otherwise.
# A level's marker calling the runner with too few values for its path.
cat > "$tmp/narrow.json" <<'JSON'
{"object": {"name": "N", "components": [{"type": "LevelProperties", "InitCash": 5}], "children": [
  {"name": "M", "components": [{"type": "TrackTrigger", "OnPlayerEnter": [
    {"target": {"tag": "Player", "component": "PlayerMovement"}, "method": "ChangePathArea",
     "args": [false, -1]}]}, {"type": "BoxCollider", "isTrigger": true}]}]}}
JSON
expect levels-bad-call 2 'narrow.json: /object/children/0/components/0/OnPlayerEnter/0/args: expected 3 arguments' -- \
  "$bin" tool levels "$tmp/narrow.json"
expect check-bad-call 2 'narrow.json: /object/children/0/components/0/OnPlayerEnter/0/args: expected 3 arguments' -- \
  "$bin" --check "$tmp/narrow.json"
echo '{"seed": 5, "screen": [540, 960], "fps": 30, "frames": 45, "events": []}' > "$tmp/recording.json"
expect recording-run 0 '"frames":45,.*"seconds":1.50*1?,.*"seed":5' -- \
  "$bin" --headless --data "$tmp/d5" --script "$tmp/recording.json"
# Content layout: what make_levels writes is what the tool writes; the tool
# lays a file out once and then leaves it byte for byte.
expect format-levels 0 '^ok$' -- bash -c '"$0" tool format --check levels/level01.json levels/level03.json && echo ok' "$bin"
printf '{"object": {"name": "Gate", "position": [0,\n 0, 5], "components": [{"type": "FinishLine"}]}}\n' \
  > "$tmp/gate.json"
expect format-check-differs 1 'gate.json: not in the content layout' -- "$bin" tool format --check "$tmp/gate.json"
expect format-writes 0 'gate.json: laid out' -- "$bin" tool format "$tmp/gate.json"
expect format-layout 0 '"name": "Gate",' -- cat "$tmp/gate.json"
expect format-short-arrays 0 '"position": \[0, 0, 5\],' -- cat "$tmp/gate.json"
cp "$tmp/gate.json" "$tmp/gate.before"
expect format-again-leaves-it 0 '^ok$' -- bash -c '"$0" tool format "$1" && cmp "$1" "$2" && echo ok' \
  "$bin" "$tmp/gate.json" "$tmp/gate.before"
expect unknown-tool 2 "unknown tool 'nope'" -- "$bin" tool nope

# Options out of range or empty: refused before anything runs.
expect fps-nan 2 "--fps: expected a number from 1" -- "$bin" --headless --fps nan
expect seconds-nan 2 "--seconds: expected a number above 0" -- "$bin" --headless --seconds nan
expect seconds-inf 2 "--seconds: expected" -- "$bin" --headless --seconds inf
expect width-wraps-to-0 2 "--width: expected a whole number from 16 to 16384, got '4294967296'" -- \
  "$bin" --headless --width 4294967296
expect width-int-min 2 "--width: expected a whole number from 16" -- "$bin" --headless --width 2147483648
expect frames-too-many 2 "--frames: expected a whole number from 1 to 2147483647" -- \
  "$bin" --headless --frames 2147483648
expect empty-check 2 "--check: the value is empty" -- "$bin" --check ''
expect empty-data 2 "--data: the value is empty" -- "$bin" --headless --data '' --seconds 1

# Files that are not files: refused at once with a message, never waited on.
mkfifo "$tmp/fifo.json"
expect platform-fifo 2 "fifo.json: cannot read it: it is a pipe" -- \
  timeout 20 "$bin" --headless --data "$tmp/d4" --platform "$tmp/fifo.json"
expect script-dev-zero 2 "input script: /dev/zero: cannot read it: it is a device" -- \
  timeout 20 "$bin" --headless --data "$tmp/d4" --script /dev/zero
mkdir -p "$tmp/d5" && ln -s /dev/zero "$tmp/d5/settings.json"
expect settings-dev-zero 0 'settings.json: cannot read it: it is a device' -- \
  timeout 20 "$bin" --headless --data "$tmp/d5" --seconds 1

# Outputs: only a regular file is created or replaced; a pipe, a device, a
# link or a folder at the path is refused before the run, never waited on.
mkfifo "$tmp/out.fifo"
echo '{"kept": true}' > "$tmp/kept.json"
ln -s "$tmp/kept.json" "$tmp/link.json"
for opt in --snapshot --events; do
  expect "$opt-fifo" 2 "$opt .*out.fifo: it is a pipe, not a regular file" -- \
    timeout 20 "$bin" --headless --data "$tmp/d7" --seconds 1 "$opt" "$tmp/out.fifo"
done
expect snapshot-link 2 "--snapshot .*link.json: it is a symbolic link" -- \
  timeout 20 "$bin" --headless --data "$tmp/d7" --seconds 1 --snapshot "$tmp/link.json"
expect snapshot-device 2 "--snapshot /dev/null: it is a device" -- \
  timeout 20 "$bin" --headless --data "$tmp/d7" --seconds 1 --snapshot /dev/null
expect record-fifo 2 "--record .*out.fifo: it is a pipe" -- timeout 20 "$bin" --record "$tmp/out.fifo"
expect screenshot-fifo 2 "--screenshot .*out.fifo: it is a pipe" -- \
  timeout 20 "$bin" --screenshot "$tmp/out.fifo"
expect screenshot-folder 2 "--screenshot .*: it is a directory" -- timeout 20 "$bin" --screenshot "$tmp"
expect outputs-left-alone 0 '^ok$' -- bash -c \
  'test -p "$0/out.fifo" && test -L "$0/link.json" && grep -q kept "$0/kept.json" && echo ok' "$tmp"
# The data folder's event log as a pipe: reported, the game plays on.
mkdir -p "$tmp/d8" && mkfifo "$tmp/d8/events.jsonl"
expect events-log-fifo 0 'event log .*events.jsonl cannot be written: it is a pipe' -- \
  timeout 20 "$bin" --headless --data "$tmp/d8" --seconds 1

# Without a display the window modes say so and fail; an earlier recording stays.
if ldd "$bin" | grep -q glfw; then
  expect screenshot-no-display 1 'stackrun: --screenshot: cannot start the window system' -- \
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$bin" --data "$tmp/d11" --screenshot "$tmp/shot.png"
  expect bench-no-display 1 'stackrun: --bench-frames: cannot start the window system' -- \
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$bin" --data "$tmp/d11" --bench-frames 5
  echo '{"seed": 1, "events": []}' > "$tmp/old_recording.json"
  cp "$tmp/old_recording.json" "$tmp/old_recording.before"
  expect record-no-display 1 'cannot start the window system' -- \
    env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 "$bin" --data "$tmp/d11" --record "$tmp/old_recording.json"
  expect record-no-display-keeps 0 '^ok$' -- bash -c 'cmp "$0" "$1" && echo ok' \
    "$tmp/old_recording.json" "$tmp/old_recording.before"
fi

# Two games on one data folder: the second says which folder is in use and
# leaves it alone (a write in flight of the first stays); alone, a game
# clears what a killed write left.
mkdir -p "$tmp/d10"
echo '{}' > "$tmp/d10/settings.json.tmp.1.2.3"
expect data-folder-in-use 1 "the data folder .*d10 is in use by another game" -- \
  flock "$tmp/d10/stackrun.lock" timeout 20 "$bin" --headless --data "$tmp/d10" --seconds 1
expect in-use-untouched 0 '^ok$' -- bash -c \
  'test -f "$0/settings.json.tmp.1.2.3" && test ! -e "$0/settings.json" && echo ok' "$tmp/d10"
expect alone-clears-leftovers 0 '^ok$' -- bash -c \
  '"$1" --headless --data "$0" --seconds 1 >/dev/null 2>&1 && test ! -e "$0/settings.json.tmp.1.2.3" &&
   echo ok' "$tmp/d10" "$bin"

# A template instance takes no parts of its own: a content error, not a crash.
echo '{"objects": [{"template": "templates/track/cash_drop.json", "children": []}]}' \
  > "$tmp/instance_parts.json"
expect check-instance-children 2 'instance_parts.json: /objects/0/children: a template instance takes' -- \
  "$bin" --check "$tmp/instance_parts.json"
expect headless-instance-children 2 'instance_parts.json: /objects/0/children' -- \
  "$bin" --headless --data "$tmp/d9" --scene "$tmp/instance_parts.json" --seconds 1

# tool format keeps what it does not lay out: number texts, a link and its
# file's mode; a key given twice is refused.
printf '{"big": 123456789012345678901234567890, "fine": 0.10000000000000000000001,\n "x": [1, 2]}\n' \
  > "$tmp/numbers.json"
expect format-big-numbers 0 '"big": 123456789012345678901234567890,' -- \
  bash -c '"$0" tool format "$1" >/dev/null && cat "$1"' "$bin" "$tmp/numbers.json"
expect format-long-decimals 0 '"fine": 0.10000000000000000000001,' -- cat "$tmp/numbers.json"
printf '{"a": 1,\n "a": 2}\n' > "$tmp/twice.json"
cp "$tmp/twice.json" "$tmp/twice.before"
expect format-duplicate-key 2 'twice.json: /a: the key "a" is given twice' -- "$bin" tool format "$tmp/twice.json"
expect format-duplicate-untouched 0 '^ok$' -- bash -c 'cmp "$0" "$1" && echo ok' \
  "$tmp/twice.json" "$tmp/twice.before"
mkdir -p "$tmp/real"
printf '{"object": {"name": "L", "position": [0,\n 0, 1]}}\n' > "$tmp/real/linked.json"
chmod 600 "$tmp/real/linked.json"
ln -s "$tmp/real/linked.json" "$tmp/linked.json"
expect format-through-link 0 'linked.json: laid out' -- "$bin" tool format "$tmp/linked.json"
expect format-link-kept 0 '^ok 600$' -- bash -c \
  'test -L "$0/linked.json" && grep -q "\"position\": \[0, 0, 1\]" "$0/real/linked.json" &&
   echo ok $(stat -c %a "$0/real/linked.json")' "$tmp"

# A data folder that cannot be written: said once, and the run fails.
echo 'a file in the folder place' > "$tmp/not_a_folder"
echo '[{"at": 0.3, "press": "Canvas/PP/Box/AcceptBtn"}]' > "$tmp/accept.json"
expect unsaved-progress 1 '"saved":false' -- \
  "$bin" --headless --data "$tmp/not_a_folder" --seconds 2 --seed 1 --script "$tmp/accept.json"
out=$("$bin" --headless --data "$tmp/not_a_folder" --seconds 20 --seed 1 \
      --script "$tmp/accept.json" 2>&1)
if [ "$(printf '%s\n' "$out" | grep -c 'progress is not on disk')" -eq 1 ] &&
   printf '%s' "$out" | grep -q "progress is not saved"; then
  passed=$((passed + 1))
else
  failed=$((failed + 1)); echo "FAILED: unsaved-progress-said-once:"; printf '%s\n' "$out" | head -5
fi

# A scene path that is not UTF-8 is escaped in the summary.
mkdir -p "$tmp/scenes"
odd=$(printf '%s/scenes/odd\377.json' "$tmp")
echo '{"objects": [{"name": "Only"}]}' > "$odd"
expect odd-scene-name 0 '"scene":"[^"]*odd\\\\xFF.json"' -- \
  "$bin" --headless --data "$tmp/d6" --scene "$odd" --seconds 1

echo "cli: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
