#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Local servers for the fetch tests: an HTTPS server, a plain HTTP server, a
forward proxy (CONNECT tunnels and absolute-form GETs), an HTTPS server whose
certificate names another host, and an HTTPS server that speaks TLS 1.1 at
most, all on 127.0.0.1 at free ports. Prints
"PORTS <https> <http> <proxy> <other-host> <tls1.1>" once listening, then one
line per proxied request ("CONNECT host:port" or "GET url"). Runs until
killed or until its standard input closes.

usage: fetch_servers.py CERT KEY OTHER_HOST_CERT OTHER_HOST_KEY
"""

import http.server
import select
import socket
import socketserver
import ssl
import sys
import threading
import urllib.parse
import warnings

PORTS = {}
# The client's body ceiling; "endless" streams stop by themselves at eight
# times it, so a client without a ceiling ends too instead of eating memory.
CEILING = 64 * 1024 * 1024
BLOCK = b"a" * (1024 * 1024)
HOLDS = {}
HOLDS_LOCK = threading.Lock()
WAITING = [0]  # requests held right now


def hold_event(key):
    with HOLDS_LOCK:
        return HOLDS.setdefault(key, threading.Event())


def say(line):
    sys.stdout.write(line + "\n")
    sys.stdout.flush()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, *args):
        pass

    def send(self, status, body, headers=()):
        self.send_response(status)
        for name, value in headers:
            self.send_header(name, value)
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def do_GET(self):
        parts = [p for p in urllib.parse.urlsplit(self.path).path.split("/") if p]
        head = parts[0] if parts else ""
        if head == "ok":
            self.send(200, b"hello")
        elif head == "missing":
            self.send(404, b"not here")
        elif head == "error":
            self.send(500, b"broken")
        elif head == "e9":
            # A Latin-1 body that declares itself so: the declaration is ignored.
            self.send(200, b"a\xe9b", [("Content-Type", "text/plain; charset=iso-8859-1")])
        elif head == "bom":
            self.send(200, b"\xef\xbb\xbfhi")
        elif head == "empty":
            self.send(200, b"")
        elif head == "redirect":
            n = int(parts[1])
            if n == 0:
                self.send(200, b"landed")
            else:
                self.send(302, b"moved", [("Location", "/redirect/%d" % (n - 1))])
        elif head == "to-plain":
            self.send(302, b"", [("Location", "http://127.0.0.1:%d/ok" % PORTS["http"])])
        elif head == "headers":
            lines = [self.requestline]
            lines += ["%s: %s" % (k.lower(), v) for k, v in self.headers.items()]
            if isinstance(self.connection, ssl.SSLSocket):
                lines.append("alpn: %s" % self.connection.selected_alpn_protocol())
                lines.append("tls: %s" % self.connection.version())
            self.send(200, "\n".join(lines).encode())
        elif head == "size":
            # N bytes of "a", the length declared.
            n = int(parts[1])
            self.send_response(200)
            self.send_header("Content-Length", str(n))
            self.end_headers()
            self.stream(n, lambda block: block)
        elif head == "chunked":
            # N bytes of "a" (or a stream that goes on and on), length not
            # declared: chunked transfer coding.
            n = 8 * CEILING if parts[1] == "endless" else int(parts[1])
            self.send_response(200)
            self.send_header("Transfer-Encoding", "chunked")
            self.end_headers()
            if self.stream(n, lambda block: b"%x\r\n%s\r\n" % (len(block), block)):
                self.wfile.write(b"0\r\n\r\n")
        elif head == "hold":
            with HOLDS_LOCK:
                WAITING[0] += 1
            hold_event(parts[1]).wait()
            with HOLDS_LOCK:
                WAITING[0] -= 1
            self.send(200, parts[1].encode())
        elif head == "waiting":
            with HOLDS_LOCK:
                n = WAITING[0]
            self.send(200, str(n).encode())
        elif head == "release":
            hold_event(parts[1]).set()
            self.send(200, b"released")
        else:
            self.send(404, b"no such page")


    def stream(self, n, frame):
        """Writes n bytes of body, each block framed by `frame`; False when
        the client went away first."""
        try:
            while n > 0:
                block = BLOCK[:min(n, len(BLOCK))]
                self.wfile.write(frame(block))
                n -= len(block)
            self.wfile.flush()
            return True
        except OSError:
            self.close_connection = True
            return False


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    # Room for a few hundred connections arriving at once (the benchmark).
    request_queue_size = 512


def relay(a, b):
    socks = [a, b]
    try:
        while True:
            ready, _, _ = select.select(socks, [], [])
            for s in ready:
                data = s.recv(65536)
                if not data:
                    return
                (b if s is a else a).sendall(data)
    except OSError:
        pass


class Proxy(socketserver.StreamRequestHandler):
    def handle(self):
        head = b""
        while b"\r\n\r\n" not in head:
            chunk = self.connection.recv(4096)
            if not chunk:
                return
            head += chunk
        head, rest = head.split(b"\r\n\r\n", 1)
        lines = head.decode("latin-1").split("\r\n")
        method, target, _version = lines[0].split(" ")
        if method == "CONNECT":
            say("CONNECT " + target)
            host, port = target.rsplit(":", 1)
            upstream = socket.create_connection((host, int(port)))
            self.connection.sendall(b"HTTP/1.1 200 Connection established\r\n\r\n")
        else:
            say("GET " + target)
            url = urllib.parse.urlsplit(target)
            upstream = socket.create_connection((url.hostname, url.port or 80))
            path = url.path + ("?" + url.query if url.query else "")
            headers = [l for l in lines[1:] if not l.lower().startswith("proxy-")]
            request = "\r\n".join(["%s %s HTTP/1.1" % (method, path)] + headers + ["Connection: close", "", ""])
            upstream.sendall(request.encode("latin-1") + rest)
        with upstream:
            relay(self.connection, upstream)


class ProxyServer(socketserver.ThreadingTCPServer):
    daemon_threads = True
    allow_reuse_address = True


def tls_server(cert, key, tls11=False):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    # Offer HTTP/2 too: the client must pick HTTP/1.1 itself.
    context.set_alpn_protocols(["h2", "http/1.1"])
    if tls11:
        # Python calls TLS 1.1 deprecated; serving it is the point here.
        warnings.simplefilter("ignore", DeprecationWarning)
        context.set_ciphers("DEFAULT:@SECLEVEL=0")
        context.minimum_version = ssl.TLSVersion.TLSv1_1
        context.maximum_version = ssl.TLSVersion.TLSv1_1
    server = Server(("127.0.0.1", 0), Handler)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    return server


def main():
    cert, key, other_cert, other_key = sys.argv[1:5]
    https = tls_server(cert, key)
    other_host = tls_server(other_cert, other_key)
    tls11 = tls_server(cert, key, tls11=True)
    plain = Server(("127.0.0.1", 0), Handler)
    proxy = ProxyServer(("127.0.0.1", 0), Proxy)
    PORTS["https"] = https.server_address[1]
    PORTS["http"] = plain.server_address[1]
    for server in (https, plain, proxy, other_host, tls11):
        threading.Thread(target=server.serve_forever, daemon=True).start()
    say("PORTS %d %d %d %d %d" % (PORTS["https"], PORTS["http"], proxy.server_address[1],
                                  other_host.server_address[1], tls11.server_address[1]))
    # The test holds our standard input; when it goes away, so do we.
    sys.stdin.read()


if __name__ == "__main__":
    main()
