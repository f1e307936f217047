#!/usr/bin/env bash
# Prints the dictionary a fuzz target runs with (scripts/fuzz.sh, tools/fuzz.sh).
case ${1:?usage: tests/fuzz/dict_for.sh TARGET} in
  page_calls) echo tests/fuzz/page_calls.dict ;;
  wavetable_wav|sample_reader) echo tests/fuzz/wav.dict ;;
  *) echo tests/fuzz/json.dict ;;
esac
