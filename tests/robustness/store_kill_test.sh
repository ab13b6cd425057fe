#!/usr/bin/env bash
# The binary killed (SIGKILL) while it writes its store, KILLS times: half at random moments of
# a launch, half just after a write has begun (its temporary file appeared). After each kill
# the store is the old file or a whole new one, and the next launch reaches the main menu.
# usage: store_kill_test.sh FONDELIX TOOL WORK_DIR KILLS
set -euo pipefail
fondelix=$1 tool=$2 work=$3 kills=$4
rm -rf "$work"
mkdir -p "$work/data"
# Filler entries make every flush long (the whole store is written each time).
entries=100000
"$tool" store-fill "$entries" >"$work/old.xml"
store=$work/data/UserDefault.xml
launch=("$fondelix" --headless --seconds 0 --clock 1800000000 --data "$work/data")

fresh_store() {
  rm -rf "$store" "$store.tmp" "$store.bad"
  cp "$work/old.xml" "$store"
}

# How long a whole launch with this store takes here: the random kills fall inside it.
fresh_store
start=$(date +%s%N)
"${launch[@]}" >/dev/null 2>&1 || { echo "a launch without a kill failed"; exit 1; }
span_ms=$((($(date +%s%N) - start) / 1000000 + 1))
echo "a launch takes ${span_ms} ms"

RANDOM=20261226  # the same moments on every run, so a failure names its kill
old=0 new=0 during=0
for kill in $(seq 1 "$kills"); do
  fresh_store
  "${launch[@]}" >/dev/null 2>&1 &
  pid=$!
  if ((kill % 2)); then
    at_ms=$((RANDOM % span_ms))
    how="at ${at_ms} ms"
    sleep "$(printf '%d.%03d' $((at_ms / 1000)) $((at_ms % 1000)))"
  else
    at_us=$((RANDOM % 3000))
    how="${at_us} us after a write began"
    while [ ! -e "$store.tmp" ] && kill -0 "$pid" 2>/dev/null; do :; done
    sleep "$(printf '0.%06d' "$at_us")"
  fi
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [ -e "$store.tmp" ]; then during=$((during + 1)); fi

  if ! verdict=$("$tool" store-verdict "$store" "$work/old.xml" "$entries"); then
    cp "$store" "$work/kill-$kill.xml" 2>/dev/null || true
    echo "kill $kill ($how) left a broken store (kept as kill-$kill.xml)"
    exit 1
  fi
  case $verdict in old) old=$((old + 1)) ;; new) new=$((new + 1)) ;; esac

  if ! "$fondelix" --headless --seconds 9 --trace --clock 1800000000 --data "$work/data" \
      >"$work/next.trace" 2>"$work/next.err"; then
    echo "after kill $kill ($how) the next launch failed:"
    cat "$work/next.err"
    exit 1
  fi
  if ! grep -q '^[0-9.]* scene MainScreen$' "$work/next.trace"; then
    echo "after kill $kill ($how) the next launch never reached the main menu"
    exit 1
  fi
  if grep -qE 'ERROR: AddressSanitizer|ERROR: LeakSanitizer|runtime error:' "$work/next.err"; then
    echo "after kill $kill ($how) a sanitizer reported:"
    cat "$work/next.err"
    exit 1
  fi
done
echo "$kills kills: $old left the old store, $new a new one; $during came while a write was under way"
