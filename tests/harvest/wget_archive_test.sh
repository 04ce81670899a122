#!/usr/bin/env bash
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
# A site on loopback (serve_pages.py: chunked, gzip-encoded, charsets in the header and not)
# saved by wget twice, as a web archive and as a mirror folder: the archive's pages give, byte
# for byte, what the same pages saved as files give, in lines and records, at one job and at
# many; and the same link lines as text where the page tells its encoding itself.
set -euo pipefail
harvest=$1
here=$(cd "$(dirname "$0")" && pwd)
for tool in wget python3; do
    if ! command -v "$tool" >/dev/null; then
        echo "$tool is not installed: skipped"
        exit 77
    fi
done
work=$(mktemp -d)
server=""
# shellcheck disable=SC2317  # called by the trap
cleanup() {
    if [ -n "$server" ]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
cd "$work"
python3 "$here/serve_pages.py" port &
server=$!
for _ in $(seq 1 1200); do
    [ -s port ] && break
    sleep 0.1
done
port=$(cat port)
site="127.0.0.1:$port"
mkdir mirror
(cd mirror && wget -q --mirror --compression=auto --warc-file=../site --no-warc-keep-log \
    -e robots=off "http://$site/index.html") || true
[ -s site.warc.gz ] || { echo "wget wrote no archive"; exit 1; }

# The archive's pages, in its order, as the mirror's files.
"$harvest" -q -f jsonl site.warc.gz >pages.jsonl
python3 - "$site" >order <<'PY'
import json, sys
site = sys.argv[1]
seen = []
for line in open("pages.jsonl", encoding="utf-8"):
    page = json.loads(line)["page"]
    if page not in seen:
        seen.append(page)
for page in seen:
    print("mirror/" + site + page.split(site, 1)[1])
PY
[ "$(wc -l <order)" -eq 6 ] || { echo "the archive has $(wc -l <order) pages, not 6"; cat order; exit 1; }

failed=0
for format in lines records; do
    for jobs in 1 8; do
        "$harvest" -q -j "$jobs" -f "$format" site.warc.gz >archive.out
        "$harvest" -q -j "$jobs" -f "$format" --inputs-from order >mirror.out
        if ! cmp -s archive.out mirror.out; then
            echo "$format at $jobs jobs: the archive and the mirror differ"
            diff <(od -c archive.out) <(od -c mirror.out) | head -20
            failed=1
        fi
    done
done
# As text: the same link lines where the page tells its own encoding (the header-charset page's
# file does not: its archive record is read in KOI8-R, as a browser reads it).
"$harvest" -q -f jsonl --inputs-from order >mirror.jsonl
python3 - <<'PY' || failed=1
import json
def rows(name):
    return [json.loads(line) for line in open(name, encoding="utf-8")]
archive, mirror = rows("pages.jsonl"), rows("mirror.jsonl")
if len(archive) != len(mirror):
    raise SystemExit("%d link lines from the archive, %d from the mirror" % (len(archive), len(mirror)))
for a, m in zip(archive, mirror):
    if a["page"].endswith("header-charset.html"):
        if a["text"] != "Привет":
            raise SystemExit("the header's charset was not used: %r" % a["text"])
        continue
    if (a["address"], a["text"]) != (m["address"], m["text"]):
        raise SystemExit("differs: %r %r" % (a, m))
PY
exit "$failed"
