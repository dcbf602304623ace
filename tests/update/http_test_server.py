"""Local HTTP server for the update tests: serves a folder and misbehaves on
request. Binds 127.0.0.1 on a free port and prints the port on its first line.

  /silent          accepts the request and never answers (also /silent/<any>);
                   the file "silent-asked" in the folder tells that one came
  /slow/version    answers 404 (a base address whose version check ends at once)
  /slow/<any>      announces 8 MiB, then sends 64 KiB every 30 ms (about 4 s)
  /drip            announces 100000 bytes, then sends one byte a second
  /cut             announces 100000 bytes, sends 5000 and closes
  /status/<n>      answers status n with an HTML page
  /echo            answers with the request's header lines
  /nolength/<file> the file without a Content-Length (connection closes at the end)
  /big/<n>         n bytes of generated data with a Content-Length
  http://<host>/.. a request as a proxy receives it: answers "proxied <address>"
  anything else    the file of that name from the folder

With a certificate and key file after the folder it speaks TLS.
"""
import http.server
import os
import socketserver
import ssl
import sys
import time

FOLDER = sys.argv[1]


class Handler(http.server.SimpleHTTPRequestHandler):
    protocol_version = "HTTP/1.0"

    def __init__(self, *args, **kwargs):
        super().__init__(*args, directory=FOLDER, **kwargs)

    def log_message(self, *args):
        pass

    def do_GET(self):
        path = self.path
        if path.startswith("http://"):
            body = b"proxied " + path.encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path == "/silent" or path.startswith("/silent/"):
            open(os.path.join(FOLDER, "silent-asked"), "w").close()
            time.sleep(3600)
            return
        if path == "/slow/version":
            self.send_error(404)
            return
        if path.startswith("/slow/"):
            piece = bytes(range(256)) * 256
            pieces = 128
            self.send_response(200)
            self.send_header("Content-Length", str(len(piece) * pieces))
            self.end_headers()
            try:
                for _ in range(pieces):
                    self.wfile.write(piece)
                    self.wfile.flush()
                    time.sleep(0.03)
            except (BrokenPipeError, ConnectionResetError):
                pass  # the client gave up, as a closing program does
            return
        if path == "/drip":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            for _ in range(100000):
                self.wfile.write(b"x")
                self.wfile.flush()
                time.sleep(1)
            return
        if path == "/cut":
            self.send_response(200)
            self.send_header("Content-Length", "100000")
            self.end_headers()
            self.wfile.write(b"y" * 5000)
            self.wfile.flush()
            self.close_connection = True
            return
        if path.startswith("/status/"):
            code = int(path[len("/status/"):])
            body = b"<html><body><h1>%d</h1>Error page of the test server.</body></html>" % code
            self.send_response(code)
            self.send_header("Content-Type", "text/html")
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path == "/echo":
            body = str(self.headers).encode()
            self.send_response(200)
            self.send_header("Content-Length", str(len(body)))
            self.end_headers()
            self.wfile.write(body)
            return
        if path.startswith("/nolength/"):
            with open(os.path.join(FOLDER, path[len("/nolength/"):]), "rb") as f:
                data = f.read()
            self.send_response(200)
            self.end_headers()
            for i in range(0, len(data), 4096):
                self.wfile.write(data[i:i + 4096])
            return
        if path.startswith("/big/"):
            size = int(path[len("/big/"):])
            self.send_response(200)
            self.send_header("Content-Length", str(size))
            self.end_headers()
            piece = bytes(range(256)) * 256
            left = size
            while left > 0:
                n = min(left, len(piece))
                self.wfile.write(piece[:n])
                left -= n
            return
        super().do_GET()


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


server = Server(("127.0.0.1", 0), Handler)
if len(sys.argv) > 3:
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[2], sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
