#!/usr/bin/env bash
# check_exports.sh LIBRARY EXPECTED_FILE FORBIDDEN_REGEX
# Every name in EXPECTED_FILE must be a defined, undecorated dynamic symbol of
# LIBRARY, and no defined dynamic symbol may match FORBIDDEN_REGEX.
set -u
library=$1 expected=$2 forbidden=$3
symbols=$(nm -D --defined-only "$library" | awk '{print $3}')
status=0
while read -r name; do
  [ -z "$name" ] && continue
  if ! grep -qx -- "$name" <<<"$symbols"; then
    echo "missing export: $name"
    status=1
  fi
done <"$expected"
leaked=$(nm -DC --defined-only "$library" | awk '{$1=$2=""; print substr($0,3)}' | grep -E -- "$forbidden")
if [ -n "$leaked" ]; then
  echo "exported but internal:"
  echo "$leaked"
  status=1
fi
exit $status
