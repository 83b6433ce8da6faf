#!/usr/bin/env bash
# The rate of a fuzz target over the corpus its campaigns kept, in inputs a second of processor
# time (user + system), so that a loaded machine gives about the figure an idle one would:
#
#   bench/fuzz_rate.sh [TARGET] [BUILD] [RUNS]
#
# TARGET defaults to script, BUILD to build-fuzz (configured as scripts/fuzz does: clang,
# -DVORTELLE_FUZZERS=ON, with AddressSanitizer and UndefinedBehaviorSanitizer), RUNS to 3. Each run
# executes every kept input once (-runs=0) and prints its processor and wall time.
set -euo pipefail
cd "$(dirname "$0")/.."
target=${1:-script}
build=${2:-build-fuzz}
runs=${3:-3}
corpus=fuzz/corpus/$target
inputs=$(ls "$corpus" | wc -l)
for i in $(seq "$runs"); do
  TIMEFORMAT='%3U %3S %3R'
  t=$({ time "$build/fuzz/${target}_fuzz" -runs=0 "$corpus" > /dev/null 2>&1; } 2>&1)
  echo "$t" | awk -v n="$inputs" '{cpu = $1 + $2; printf "%d inputs: %.2f s processor, %.2f s wall: %.0f inputs/s of processor time\n", n, cpu, $3, n / cpu}'
done
