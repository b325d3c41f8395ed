#!/usr/bin/env bash
# The bash completion of quorvel-cli: what it offers after the words typed so far.
#   completion_test.sh <packaging/linux/quorvel-cli.bash>
# Prints each case that offers something else, and exits non-zero when any does.
set -u
# shellcheck source=../../packaging/linux/quorvel-cli.bash
source "$1" || exit 1
failures=0

# offers <expected completions> <words typed, the last one being completed>
offers() {
    local expected=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    _quorvel_cli
    if [[ "${COMPREPLY[*]}" != "$expected" ]]; then
        echo "${COMP_WORDS[*]}: offers [${COMPREPLY[*]}], not [$expected]"
        failures=$((failures + 1))
    fi
}

offers "--format --follow" quorvel-cli --fo
offers "--retry --retry-wait" quorvel-cli --ret
offers "text json aria2 curl" quorvel-cli --format ""
offers "json" quorvel-cli --format j
offers "aria2" quorvel-cli --json --format = a  # "--format=a", as bash splits it
offers "text json aria2 curl" quorvel-cli --format =
offers "" quorvel-cli --retry ""
offers "--list" quorvel-cli --li
offers "windows posix" quorvel-cli --names ""
offers "windows" quorvel-cli --names = w
offers "" quorvel-cli --select ""
offers "--relink" quorvel-cli --wait --rel
offers "" quorvel-cli --relink ""
offers "" quorvel-cli https://pan.baidu.com/s/1
complete -p quorvel-cli | grep -q -- '-F _quorvel_cli' || {
    echo "quorvel-cli has no completion"
    failures=$((failures + 1))
}

echo "$failures failed"
[ "$failures" -eq 0 ]
