#!/usr/bin/env bash
# Builds the spelling word list from Debian's scowl package: the English and
# American words, capitalised words and contractions of sizes 10 to 50, one
# section per size under "#<size>", UTF-8, gzip-compressed.
set -euo pipefail
dir=/usr/share/dict/scowl
out=${1:-$(dirname "$0")/words.txt.gz}
{
  for size in 10 20 35 40 50; do
    echo "#$size"
    for f in "$dir"/{english,american}-{words,upper,contractions}."$size"; do
      [ -f "$f" ] || continue
      if iconv -f UTF-8 -t UTF-8 "$f" >/dev/null 2>&1; then cat "$f"; else iconv -f ISO-8859-1 -t UTF-8 "$f"; fi
    done | LC_ALL=C sort -u
  done
} | gzip -9n > "$out"
