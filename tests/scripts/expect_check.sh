# Sourced by the tests of the check scripts, after they set `check` (the script under test) and
# `tree` (the folder it checks). expect STATUS TEXT runs the check on the tree; its exit status
# must be STATUS (0 or 1) and its output must hold TEXT. `failures` counts the expectations
# that did not hold.
failures=0
expect() {
  local output status
  output=$(bash "$check" "$tree" 2>&1)
  status=$?
  [ "$status" -ne 0 ] && status=1
  if [ "$status" -ne "$1" ] || [[ $output != *"$2"* ]]; then
    echo "expected status $1 and \"$2\", got status $status:"
    echo "$output"
    failures=$((failures + 1))
  fi
}
