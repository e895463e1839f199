#!/usr/bin/env bash
# Validates an LV2 bundle's Turtle against the installed LV2 specifications (lv2_validate).
# Errors that JUCE's generated Turtle always carries are listed in KNOWN_ISSUES, one extended regex
# per line matched against "error: message | subject | predicate | object"; they are reported but do
# not fail. Any other error or warning, unreadable Turtle or a missing file fails.
#
# Usage: lv2_validate.sh BUNDLE_DIR KNOWN_ISSUES
set -uo pipefail

bundle="$1"
known="$2"

for file in manifest.ttl dsp.ttl; do
    if [ ! -f "$bundle/$file" ]; then
        echo "FAILED: $bundle/$file is missing"
        exit 1
    fi
done

output="$(lv2_validate "$bundle"/*.ttl 2>&1)"
status=$?

# One line per finding: the message and its indented subject, predicate and object lines joined.
records="$(awk '
    /^(error|warning):/ { if (record != "") print record; record = $0; next }
    /^[ \t]+[^ \t]/ && record != "" { sub(/^[ \t]+/, ""); record = record " | " $0; next }
    /^[ \t]*$/ { next }
    { if (record != "") print record; record = "" }
    END { if (record != "") print record }' <<< "$output")"

patterns="$(grep -Ev '^[[:space:]]*(#|$)' "$known")"
unknown=0
tolerated=0
while IFS= read -r record; do
    [ -z "$record" ] && continue
    if grep -Eq -- "$patterns" <<< "$record"; then
        tolerated=$((tolerated + 1))
        echo "known JUCE issue: $record"
    else
        unknown=$((unknown + 1))
        echo "FAILED: $record"
    fi
done <<< "$records"

if [ "$status" -ne 0 ] && [ "$unknown" -eq 0 ] && [ "$tolerated" -eq 0 ]; then
    echo "$output"
    echo "FAILED: lv2_validate exited with $status without a finding"
    exit 1
fi

echo "$tolerated known JUCE issue(s), $unknown other finding(s)"
[ "$unknown" -eq 0 ]
