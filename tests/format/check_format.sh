#!/usr/bin/env bash
# check_format.sh: every C++ source and header of the tree is as
# clang-format (with the committed .clang-format) would write it.
set -u
top=${1:?source dir}
cd "$top" || exit 2
command -v clang-format >/dev/null || { echo "format: clang-format is not installed"; exit 1; }
find lib platform programs tools tests bench -type f \( -name '*.cpp' -o -name '*.h' \) \
  -not -path 'tests/fuzz/corpus/*' -print0 |
  xargs -0 clang-format --dry-run --Werror
