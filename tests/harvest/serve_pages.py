#!/usr/bin/env python3
# SPDX-FileCopyrightText: 2026 The Quorvel developers
# SPDX-License-Identifier: GPL-3.0-or-later
"""A small site on loopback for the harvester's test with wget: pages sent as servers send them,
some chunked, some gzip-encoded, some both, with their charset in the HTTP header or in the page.
Listens on a free port of 127.0.0.1, writes the port to the file named, and serves until killed."""

import gzip
import http.server
import sys

PAGES = {
    "/index.html": ("utf-8", "plain", True,
                    '<html><head><meta charset="utf-8"></head><body>\n'
                    '<a href="chunked.html">Chunked, café</a>\n'
                    '<a href="gzip.html">Gzip</a> <a href="both.html">Both</a>\n'
                    '<a href="header-charset.html">Header charset</a>\n'
                    '<a href="sjis.html">Shift_JIS</a>\n'
                    '<a href="http://elsewhere.example/">Elsewhere</a>\n</body></html>\n'),
    "/chunked.html": ("utf-8", "chunked", True,
                      '<meta charset="utf-8">' + "".join(
                          '<a href="http://chunk.example/%d">Chunk %d ünïcode</a>\n' % (n, n)
                          for n in range(400))),
    "/gzip.html": ("windows-1251", "gzip", True,
                   '<meta charset="windows-1251"><a href="http://ru.example/">Ссылка</a>\n'
                   '<a href="index.html">Домой</a>\n'),
    "/both.html": ("utf-8", "both", True,
                   '<meta charset="utf-8">' + "".join(
                       '<A HREF="https://both.example/%d">Both\n%d</A>\r\n' % (n, n)
                       for n in range(300))),
    # The charset only in the HTTP header: the saved file does not tell it.
    "/header-charset.html": ("koi8-r", "plain", True,
                             '<a href="http://koi.example/">Привет</a>\n'),
    "/sjis.html": ("shift_jis", "chunked", False,
                   '<meta charset="shift_jis"><a href="http://jp.example/">日本語のリンク</a>\n'),
}


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def do_GET(self):
        path = self.path.split("?")[0]
        if path == "/":
            path = "/index.html"
        if path not in PAGES:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        charset, how, announce, text = PAGES[path]
        body = text.encode(charset)
        if how in ("gzip", "both"):
            body = gzip.compress(body)
        self.send_response(200)
        self.send_header("Content-Type",
                         "text/html; charset=" + charset if announce else "text/html")
        if how in ("gzip", "both"):
            self.send_header("Content-Encoding", "gzip")
        if how in ("chunked", "both"):
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            for at in range(0, len(body), 1000):
                piece = body[at:at + 1000]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)

    def log_message(self, *arguments):
        pass


def main():
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
    with open(sys.argv[1], "w", encoding="ascii") as port:
        port.write(str(server.server_address[1]))
    server.serve_forever()


if __name__ == "__main__":
    main()
