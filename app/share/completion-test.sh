#!/usr/bin/env bash
# The bash completion offers what the program takes: every command, and every option each
# command's --help lists (and none it does not).
#
#     completion-test.sh THROWRUN COMPLETION_FILE
set -uo pipefail
exe=$1
source /usr/share/bash-completion/bash_completion || exit 1
source "$2" || exit 1

# The words offered after the command line "$@" (the last word is the one being typed).
offered() {
  COMP_WORDS=("$exe" "$@")
  COMP_CWORD=$#
  COMP_LINE="${COMP_WORDS[*]}"
  COMP_POINT=${#COMP_LINE}
  COMPREPLY=()
  _throwrun
  printf '%s\n' "${COMPREPLY[@]}" | sort -u
}

faults=0
fail() {
  echo "completion: $*" >&2
  faults=$((faults + 1))
}

[ "$(offered "" | tr '\n' ' ')" = "effects play sandbox settings sim " ] ||
  fail "the commands offered are $(offered "" | tr '\n' ' ')"
[ "$(offered si)" = sim ] || fail "\"si\" does not complete to sim"
[ "$(offered sim --choice "" | tr '\n' ' ')" = "mixed nothanks reward " ] ||
  fail "--choice offers $(offered sim --choice "" | tr '\n' ' ')"
offered effects --effect Pin | grep -qx Pinch_Custom || fail "--effect does not offer Pinch_Custom"

for command in "" play sim sandbox effects settings; do
  listed=$("$exe" $command --help | grep -o -- '--[a-z-]*' | sort -u)
  if [ -n "$command" ]; then got=$(offered "$command" --); else got=$(offered --); fi
  if [ -z "$command" ]; then listed=$(printf '%s\n' $listed --version | sort -u); fi
  # What the help lists but the completion does not offer, and the other way round.
  missing=$(comm -23 <(echo "$listed") <(echo "$got") | grep -v -- '^--$' | tr '\n' ' ')
  extra=$(comm -13 <(echo "$listed") <(echo "$got") | tr '\n' ' ')
  [ -z "$missing" ] || fail "${command:-throwrun}: not offered: $missing"
  [ -z "$extra" ] || fail "${command:-throwrun}: offered but not taken: $extra"
done
exit $((faults > 0))
