#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2027 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the inputs bench/harvest_bench.sh measures the batch harvester on.

  harvest_data.py pages FOLDER COUNT   COUNT saved pages in a tree of folders, 5 to 300 KB each
  harvest_data.py warc FILE MEGABYTES  a .warc.gz of about MEGABYTES, one gzip member a record;
                                       prints the size of its biggest page

The same seed makes the same bytes every time. The pages are as saved pages are: a head with
styles and scripts, then text in paragraphs, lists, tables and figures whose anchors carry the
attributes real ones carry, about one anchor every 300 to 800 bytes of the page.
"""

import gzip
import multiprocessing
import os
import random
import sys

SEED = 20270103


def vocabulary():
    """Words of a made-up language, 2 to 10 letters each."""
    letters = random.Random(7)
    return [
        "".join(chr(97 + letters.randrange(26)) for _ in range(2 + letters.randrange(9)))
        for _ in range(4000)
    ]


WORDS = vocabulary()


def word(rng):
    # About Zipf's law: the n-th word about 1/n as often as the first, as in a language.
    return WORDS[int(4000 ** rng.random()) - 1]


def words(rng, count):
    return " ".join(word(rng) for _ in range(count))


def address(rng):
    """An href as pages have them: absolute, rooted, relative, with queries and fragments."""
    kind = rng.randrange(10)
    if kind < 4:
        url = "https://%s.example.%s/%s/%d.html" % (
            word(rng), rng.choice(["org", "com", "net"]), word(rng), rng.randrange(10**6))
    elif kind < 7:
        url = "/%s/%s-%d" % (word(rng), word(rng), rng.randrange(10**5))
    elif kind < 8:
        url = "../%s/index.html#%s" % (word(rng), word(rng))
    else:
        url = "https://www.example.com/search?q=%s&amp;page=%d&amp;lang=en" % (
            word(rng), rng.randrange(50))
    return url


def anchor(rng):
    attributes = ['href="%s"' % address(rng)]
    if rng.randrange(3) == 0:
        attributes.insert(0, 'class="link link-%d"' % rng.randrange(30))
    if rng.randrange(4) == 0:
        attributes.append('title="%s"' % words(rng, 3))
    if rng.randrange(6) == 0:
        attributes.append('target="_blank" rel="noopener noreferrer"')
    if rng.randrange(8) == 0:
        attributes.append('data-track="%s-%d"' % (word(rng), rng.randrange(1000)))
    text = words(rng, 1 + rng.randrange(4))
    if rng.randrange(10) == 0:
        text = "<span class=\"icon\"></span> <strong>%s</strong>" % text
    return "<a %s>%s</a>" % (" ".join(attributes), text)


def paragraph(rng):
    # About 60 words between anchors: text, with inline markup, as an article is.
    parts = []
    for _ in range(1 + rng.randrange(4)):
        parts.append(words(rng, 20 + rng.randrange(60)))
        if rng.randrange(5) == 0:
            parts.append("<em>%s</em>" % words(rng, 2))
        parts.append(anchor(rng))
    parts.append(words(rng, 5 + rng.randrange(30)) + ".")
    return '<p class="c%d">%s</p>\n' % (rng.randrange(40), " ".join(parts))


def navigation(rng):
    items = "".join("<li class=\"nav-item\">%s</li>\n" % anchor(rng)
                    for _ in range(3 + rng.randrange(6)))
    return '<nav aria-label="%s"><ul class="nav">\n%s</ul></nav>\n' % (word(rng), items)


def cards(rng):
    # Teasers from a template, as listings and front pages repeat them.
    out = ['<div class="row cards">\n']
    for _ in range(2 + rng.randrange(4)):
        out.append('<div class="col-md-4"><div class="card"><div class="card-body">'
                   '<h3 class="card-title">%s</h3><p class="card-text">%s</p>'
                   '<span class="card-meta">%s</span></div></div></div>\n' % (
                       anchor(rng), words(rng, 10 + rng.randrange(20)), words(rng, 2)))
    out.append("</div>\n")
    return "".join(out)


def table(rng):
    rows = []
    for _ in range(2 + rng.randrange(5)):
        rows.append("<tr><td>%s</td><td style=\"text-align:right\">%d</td><td>%s</td></tr>\n" % (
            words(rng, 6 + rng.randrange(10)), rng.randrange(10**4), anchor(rng)))
    return '<table class="data">\n<thead><tr><th>%s</th></tr></thead>\n%s</table>\n' % (
        words(rng, 2), "".join(rows))


def figure(rng):
    return ('<figure><img src="/img/%s-%d.jpg" alt="%s" width="%d" height="%d" loading="lazy">'
            '<figcaption>%s</figcaption></figure>\n') % (
        word(rng), rng.randrange(10**4), words(rng, 4), 200 + rng.randrange(800),
        100 + rng.randrange(600), words(rng, 10 + rng.randrange(20)))


def script(rng):
    # Scripts hold no anchors but markup-like text, comparisons and strings full of addresses.
    lines = []
    for _ in range(4 + rng.randrange(12)):
        lines.append('  var %s = {"url": "https://cdn.example.net/%s.js", "n": %d};' % (
            word(rng), word(rng), rng.randrange(1000)))
        lines.append("  if (%s.n < %d && %s > 0) { el.innerHTML = '<span>' + %s + '</span>'; }" % (
            word(rng), rng.randrange(100), word(rng), word(rng)))
    return "<script>\n(function () {\n%s\n})();\n</script>\n" % "\n".join(lines)


def comment(rng):
    return "<!-- %s -->\n" % words(rng, 5 + rng.randrange(20))


PIECES = [(paragraph, 8), (cards, 3), (navigation, 2), (table, 2), (figure, 2), (script, 2), (comment, 1)]


def fragment_pool(rng, count):
    makers = [maker for maker, weight in PIECES for _ in range(weight)]
    pool = []
    for _ in range(count):
        pool.append("".join(rng.choice(makers)(rng) for _ in range(4)))
    return pool


def page(rng, pool, size, name):
    """A page of about size bytes, made of fragments of the pool, named in its title."""
    head = ('<!DOCTYPE html>\n<html lang="en">\n<head>\n<meta charset="utf-8">\n'
            '<meta name="viewport" content="width=device-width, initial-scale=1">\n'
            "<title>%s: %s</title>\n"
            '<link rel="stylesheet" href="/static/site.css?v=%d">\n'
            "<style>\nbody { font: 16px/1.5 sans-serif; } .nav > li { display: inline; }\n"
            "</style>\n%s</head>\n<body class=\"page\">\n<header>%s</header>\n<main>\n") % (
        name, words(rng, 4), rng.randrange(100), script(rng), navigation(rng))
    parts = [head]
    length = len(head)
    while length < size:
        piece = pool[rng.randrange(len(pool))]
        parts.append(piece)
        length += len(piece)
    parts.append("</main>\n<footer>%s</footer>\n</body>\n</html>\n" % navigation(rng))
    return "".join(parts).encode()


def page_size(rng):
    # 5 to 300 KB, the small far more often than the big: 123 KB on average.
    return int(5000 + 295000 * rng.random() ** 1.5)


def write_pages(folder, count):
    rng = random.Random(SEED)
    pool = fragment_pool(rng, 1000)
    for n in range(count):
        # A hundred pages a folder, in folders two deep, as a site is mirrored.
        where = os.path.join(folder, "site%02d" % (n // 1000), "section%02d" % (n // 100 % 10))
        os.makedirs(where, exist_ok=True)
        with open(os.path.join(where, "page%05d.html" % n), "wb") as out:
            out.write(page(rng, pool, page_size(rng), "page %d" % n))


def chunked(body, size):
    out = []
    for at in range(0, len(body), size):
        chunk = body[at:at + size]
        out.append(b"%x\r\n%s\r\n" % (len(chunk), chunk))
    out.append(b"0\r\n\r\n")
    return b"".join(out)


def record(kind, uri, number, content_type, content):
    header = ("WARC/1.0\r\nWARC-Type: %s\r\nWARC-Target-URI: %s\r\n"
              "WARC-Date: 2027-01-03T04:05:06Z\r\nWARC-Record-ID: <urn:uuid:%s>\r\n"
              "Content-Type: %s\r\nContent-Length: %d\r\n\r\n") % (
        kind, uri, number, content_type, len(content))
    return header.encode() + content + b"\r\n\r\n"


def member(data):
    # gzip's own default level, with no time stamp so that the same seed gives the same file.
    return gzip.compress(data, compresslevel=6, mtime=0)


POOL = []


def capture(job):
    """The members of one capture: request, response and metadata."""
    n, which, kind = job
    uri = "http://example.org/%d.html" % n
    body = b"<!-- %s -->\n" % uri.encode() + POOL[which]
    http = b"HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\n"
    if kind < 2:
        http += b"Transfer-Encoding: chunked\r\n\r\n" + chunked(body, 8192)
    elif kind < 4:
        http += b"Content-Encoding: gzip\r\n\r\n" + member(body)
    else:
        http += b"Content-Length: %d\r\n\r\n" % len(body) + body
    request = b"GET /%d.html HTTP/1.1\r\nHost: example.org\r\nUser-Agent: bench\r\n\r\n" % n
    return b"".join([
        member(record("request", uri, "%d-q" % n, "application/http; msgtype=request", request)),
        member(record("response", uri, str(n), "application/http; msgtype=response", http)),
        member(record("metadata", uri, "%d-m" % n, "application/warc-fields",
                      b"via: http://example.org/\r\nfetchTimeMs: 42\r\n")),
    ])


def write_archive(path, megabytes):
    rng = random.Random(SEED + 1)
    pool = fragment_pool(rng, 1000)
    POOL.extend(page(rng, pool, page_size(rng), "capture %d" % n) for n in range(256))
    target = int(megabytes * 1e6)
    # The memory a harvest may take follows its biggest page; the script reads it here.
    print(max(len(b"<!-- http://example.org/%d.html -->\n" % 10**9) + len(body) for body in POOL))
    # The captures are drawn here, in order, and only compressed on the other cores, so the
    # file is the same whatever the number of cores; a batch at a time, to stop near the size.
    written = 0
    n = 1
    with open(path, "wb") as out, multiprocessing.get_context("fork").Pool() as workers:
        out.write(member(record("warcinfo", "", "0", "application/warc-fields",
                                b"software: harvest_data.py\r\nformat: WARC File Format 1.0\r\n")))
        while written < target:
            jobs = [(n + i, rng.randrange(len(POOL)), rng.randrange(10)) for i in range(256)]
            n += len(jobs)
            # The whole batch is taken, the captures past the size left out: a pool ended with
            # its results still coming can hang.
            for members in workers.imap(capture, jobs, chunksize=8):
                if written < target:
                    out.write(members)
                    written += len(members)
        workers.close()
        workers.join()


def main():
    if len(sys.argv) != 4 or sys.argv[1] not in ("pages", "warc"):
        sys.exit("usage: harvest_data.py pages FOLDER COUNT | warc FILE MEGABYTES")
    if sys.argv[1] == "pages":
        write_pages(sys.argv[2], int(sys.argv[3]))
    else:
        write_archive(sys.argv[2], float(sys.argv[3]))


if __name__ == "__main__":
    main()
