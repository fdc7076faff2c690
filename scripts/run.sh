#!/usr/bin/env bash
# Starts pagewerk in this terminal, from the directory make was run in.
set -euo pipefail
build=${1:-build}
exec "$build/pagewerk"
