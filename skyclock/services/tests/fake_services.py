#!/usr/bin/env python3
"""Stand-in for skyclock's four web services on 127.0.0.1, for tests. Python 3 and the openssl
command-line tool only.

It listens on three ports of 127.0.0.1, each chosen by the system:
  http_port        plain HTTP: the IP-geolocation service ("/json")
  https_port       HTTPS, certificate for 127.0.0.1 and localhost signed by a test CA made at
                   start: the forecast, the declination calculator and the elevation service
  wrong_name_port  HTTPS, certificate signed by the same CA but issued for another name
                   (wrong-name.invalid), to show that host names are checked
  expired_port     HTTPS, certificate for 127.0.0.1 signed by the same CA but already expired
  self_signed_port HTTPS, a self-signed certificate for 127.0.0.1 that no CA file names
Every port answers every path; the reply is chosen by the path alone (the query is ignored).

Usage:
  fake_services.py [--dir DIR] [--info FILE] [--routes FILE] [--parent-pid PID]
                   [--lifetime SECONDS] [--openssl PATH]

  --dir DIR         where certificates, services.json, routes.json and requests.log go; without
                    it a temporary folder is made and removed again at exit
  --info FILE       also write the start-up line (below) to FILE, whole, once the ports listen
  --routes FILE     the replies file (below); default DIR/routes.json, created empty
  --parent-pid PID  exit when that process is gone (pass the test's own pid)
  --lifetime S      exit after S seconds whatever happens (default 900; 0: never)
  --openssl PATH    the openssl program (default: openssl from PATH)

Once all ports listen it prints one line of JSON to standard output (and to --info FILE):
  {"pid": ..., "http_port": ..., "https_port": ..., "wrong_name_port": ...,
   "expired_port": ..., "self_signed_port": ...,
   "ca": "DIR/ca.pem", "other_ca": "DIR/other_ca.pem", "dir": "DIR",
   "routes": "DIR/routes.json", "requests": "DIR/requests.log",
   "services_json": "DIR/services.json"}
  ca            the CA that vouches for both HTTPS ports: pass it as the certificate bundle
  other_ca      an unrelated CA that vouches for neither (to test refusal)
  services_json a ready settings file for skyclock's _internal/services.json: the four hosts as
                127.0.0.1:PORT and ca_bundle set to ca
  requests      one line per request as it arrives: "<KIND> <METHOD> <path?query>", KIND one of
                http, https, wrong_name, expired, self_signed
It stops on SIGTERM or SIGINT (exit status 0), when the parent given is gone, or after --lifetime.

Default replies (realistic copies of each service's answer):
  /json                   {"status": "success", ..., "lat": 51.5074, "lon": -0.1278, ...}
  /v1/forecast            current_weather.temperature 12.3; hourly.time lists 72 hours from
                          00:00 of yesterday in this process's local time zone (set TZ as for the
                          program under test), utc_offset_seconds that zone's offset now, and at
                          local hour of day h (0..23):
                            dew_point_2m = h - 5.5      cloud_cover = 4 * h
  /geomag-web/calculators/calculateDeclination   result[0].declination = 1.23
  /api/v1/lookup          results[0].elevation = 35.0
  any other path          404 with a small JSON body

The routes file is a JSON object from path to reply and is read again on every request, so a test
may rewrite it (whole, e.g. by writing a new file and renaming it over) between calls. A path in it
replaces the default reply of that path. Members of a reply, all optional:
  "status": 200              HTTP status
  "json": <any value>        body: that value as JSON (Content-Type application/json)
  "text": "..."              body: this text as given (Content-Type text/html)
  "size": N                  body of exactly N bytes that is valid JSON and would parse as an
                             elevation reply of 1.0 if a client took it whole
  "forecast": {...}          body: the generated forecast above, with optional members
                             "temperature" (any value), "legacy_names" (true: dewpoint_2m and
                             cloudcover instead of dew_point_2m and cloud_cover) and
                             "time_as_numbers" (true: hourly.time as numbers, not texts),
                             "utc_offset_seconds" (N: the hours and the member in that fixed
                             offset instead, as for a site in another zone) and "no_offset"
                             (true: without the utc_offset_seconds member)
  "pieces": [["t", N], ...]  body: each text repeated N times, all joined (e.g. a list of 10**6
                             elements, or brackets 10**5 deep)
  "encoding": "latin-1"      encode "text" and "pieces" so instead of UTF-8: "\u00ff" becomes
                             the single byte 0xff (for bodies that are not valid UTF-8)
  "content_type": "..."      overrides the Content-Type
  "headers": {"Name": "v"}   extra headers (e.g. "Location" for a redirect with status 302)
  "content_length": false    send no Content-Length (the body ends when the connection closes)
  "delay_ms": N              wait that long before answering
  "hang": true               read the request and never answer (until the client gives up)
  "stall_after": N           send the headers (with the whole body's length) and the first N
                             bytes of the body, then nothing more until the client gives up
  "trickle_ms": N            send the headers, then the body one byte every N ms
  "close_after": N           send the headers (with the whole body's length) and the first N
                             bytes of the body, then close the connection
"""

import argparse
import datetime
import http.server
import json
import os
import shutil
import signal
import socketserver
import ssl
import subprocess
import sys
import tempfile
import threading
import time

DEFAULT_ROUTES = {
    "/json": {
        "json": {
            "status": "success",
            "country": "United Kingdom",
            "countryCode": "GB",
            "region": "ENG",
            "regionName": "England",
            "city": "London",
            "zip": "EC1A",
            "lat": 51.5074,
            "lon": -0.1278,
            "timezone": "Europe/London",
            "isp": "Example Broadband",
            "org": "",
            "as": "AS64500 Example",
            "query": "192.0.2.10",
        }
    },
    "/v1/forecast": {"forecast": {}},
    "/geomag-web/calculators/calculateDeclination": {
        "json": {
            "result": [
                {
                    "date": 2025.5,
                    "elevation": 0,
                    "declination": 1.23,
                    "latitude": 51.5074,
                    "declnation_sv": 0.17,
                    "longitude": -0.1278,
                    "declination_uncertainty": 0.37,
                }
            ],
            "model": "WMM",
            "units": {
                "elevation": "km",
                "declination": "degrees",
                "declination_sv": "degrees",
                "latitude": "degrees",
                "longitude": "degrees",
            },
            "version": "0.5.1.11",
        }
    },
    "/api/v1/lookup": {
        "json": {"results": [{"latitude": 51.5074, "longitude": -0.1278, "elevation": 35.0}]}
    },
}


def make_forecast(options):
    """A forecast reply whose hours are local hours of this process around now, or those of the
    fixed offset `utc_offset_seconds`."""
    if "utc_offset_seconds" in options:
        zone = datetime.timezone(datetime.timedelta(seconds=options["utc_offset_seconds"]))
        site_now = datetime.datetime.now(zone).replace(tzinfo=None)
        offset = datetime.timedelta(seconds=options["utc_offset_seconds"])
    else:
        site_now = datetime.datetime.now()
        offset = datetime.datetime.now().astimezone().utcoffset()
    start = datetime.datetime.combine(site_now.date() - datetime.timedelta(days=1), datetime.time())
    hours = [start + datetime.timedelta(hours=i) for i in range(72)]
    dew_name, cloud_name = ("dewpoint_2m", "cloudcover") if options.get("legacy_names") else (
        "dew_point_2m",
        "cloud_cover",
    )
    now = site_now.replace(minute=0, second=0, microsecond=0)
    reply = {
        "latitude": 51.5,
        "longitude": -0.12,
        "generationtime_ms": 0.05,
        "utc_offset_seconds": int(offset.total_seconds()) if offset else 0,
        "timezone": "GMT",
        "timezone_abbreviation": "GMT",
        "elevation": 23.0,
        "current_weather_units": {"time": "iso8601", "temperature": "°C"},
        "current_weather": {
            "time": now.strftime("%Y-%m-%dT%H:%M"),
            "interval": 900,
            "temperature": options.get("temperature", 12.3),
            "windspeed": 9.4,
            "winddirection": 242,
            "is_day": 0,
            "weathercode": 3,
        },
        "hourly_units": {"time": "iso8601", dew_name: "°C", cloud_name: "%"},
        "hourly": {
            "time": [int(h.strftime("%Y%m%d%H")) if options.get("time_as_numbers")
                     else h.strftime("%Y-%m-%dT%H:00") for h in hours],
            dew_name: [h.hour - 5.5 for h in hours],
            cloud_name: [4 * h.hour for h in hours],
        },
    }
    if options.get("no_offset"):
        del reply["utc_offset_seconds"]
    return reply


def padded_body(size):
    """Exactly `size` bytes of JSON that a client would read as an elevation of 1.0."""
    head, tail = b'{"results":[{"elevation":1.0}],"pad":"', b'"}'
    return head + b"x" * max(0, size - len(head) - len(tail)) + tail


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.0"
    server_version = "fake-services"
    sys_version = ""
    timeout = 60

    def setup(self):
        if self.server.tls is not None:
            self.request.settimeout(30)
            self.request = self.server.tls.wrap_socket(self.request, server_side=True)
        super().setup()

    def log_message(self, *args):
        pass

    def do_GET(self):
        self.server.state.log(self.server.kind, "GET", self.path)
        path = self.path.partition("?")[0]
        try:
            routes = self.server.state.routes()
        except (OSError, ValueError) as e:
            self.send_body(500, b'{"error": "bad routes file: %s"}' % str(e).encode(), {})
            return
        route = routes.get(path, DEFAULT_ROUTES.get(path))
        if route is None:
            self.send_body(404, b'{"error": "not found"}', {"Content-Type": "application/json"})
            return
        if route.get("hang"):
            self.hang()
            return
        if route.get("delay_ms"):
            time.sleep(route["delay_ms"] / 1000.0)
        headers = {}
        if "forecast" in route:
            body = json.dumps(make_forecast(route["forecast"])).encode()
            headers["Content-Type"] = "application/json"
        elif "json" in route:
            body = json.dumps(route["json"]).encode()
            headers["Content-Type"] = "application/json"
        elif "size" in route:
            body = padded_body(int(route["size"]))
            headers["Content-Type"] = "application/json"
        elif "pieces" in route:
            encoding = route.get("encoding", "utf-8")
            body = b"".join(t.encode(encoding) * int(n) for t, n in route["pieces"])
            headers["Content-Type"] = "application/json"
        else:
            body = route.get("text", "").encode(route.get("encoding", "utf-8"))
            headers["Content-Type"] = "text/html; charset=utf-8"
        if "content_type" in route:
            headers["Content-Type"] = route["content_type"]
        headers.update(route.get("headers", {}))
        if route.get("content_length", True):
            headers["Content-Length"] = str(len(body))
        status = int(route.get("status", 200))
        if "stall_after" in route or "close_after" in route:
            part = int(route.get("stall_after", route.get("close_after", 0)))
            self.send_body(status, body[:part], headers)
            if "stall_after" in route:
                self.hang()
            return
        if "trickle_ms" in route:
            self.trickle(status, body, headers, route["trickle_ms"] / 1000.0)
            return
        self.send_body(status, body, headers)

    def trickle(self, status, body, headers, interval_s):
        """The body one byte at a time, until it is all sent or the client has gone."""
        self.close_connection = True
        try:
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            self.end_headers()
            self.wfile.flush()
            for i in range(len(body)):
                time.sleep(interval_s)
                self.wfile.write(body[i : i + 1])
                self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass

    def do_other(self):
        self.server.state.log(self.server.kind, self.command, self.path)
        self.send_body(405, b"", {"Content-Length": "0"})

    do_POST = do_PUT = do_DELETE = do_HEAD = do_PATCH = do_OPTIONS = do_other

    def send_body(self, status, body, headers):
        try:
            self.send_response(status)
            for name, value in headers.items():
                self.send_header(name, value)
            self.end_headers()
            for i in range(0, len(body), 65536):
                self.wfile.write(body[i : i + 65536])
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError, OSError):
            pass
        self.close_connection = True

    def hang(self):
        """Keeps the connection open without a word until the client closes it."""
        self.close_connection = True
        try:
            self.connection.settimeout(120)
            while self.connection.recv(4096):
                pass
        except (OSError, ssl.SSLError):
            pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def __init__(self, kind, tls, state):
        self.kind, self.tls, self.state = kind, tls, state
        super().__init__(("127.0.0.1", 0), Handler)

    def server_bind(self):
        # No reverse look-up of the address, unlike HTTPServer's own.
        socketserver.TCPServer.server_bind(self)
        self.server_name, self.server_port = self.server_address[:2]

    def handle_error(self, request, client_address):
        pass  # refused handshakes and dropped connections are what some tests are about


class State:
    def __init__(self, routes_path, log_path):
        self.routes_path, self.log_path = routes_path, log_path
        self.lock = threading.Lock()

    def routes(self):
        with open(self.routes_path, encoding="utf-8") as f:
            routes = json.load(f)
        if not isinstance(routes, dict):
            raise ValueError("the routes file must hold an object")
        return routes

    def log(self, kind, method, path):
        with self.lock, open(self.log_path, "a", encoding="utf-8") as f:
            f.write("%s %s %s\n" % (kind, method, path))


def make_certificates(folder, openssl):
    def run(*args):
        subprocess.run([openssl, *args], check=True, cwd=folder,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

    ec_key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    for ca in ("ca", "other_ca"):
        run("req", "-x509", *ec_key, "-keyout", ca + ".key", "-out", ca + ".pem", "-days", "7",
            "-subj", "/CN=fake services " + ca,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign")
    for serial, (name, cn, alt) in enumerate(
        (("server", "127.0.0.1", "IP:127.0.0.1,DNS:localhost"),
         ("wrong_name", "wrong-name.invalid", "DNS:wrong-name.invalid")), start=1000):
        with open(os.path.join(folder, name + ".ext"), "w") as f:
            f.write("subjectAltName=%s\nbasicConstraints=CA:FALSE\n"
                    "keyUsage=critical,digitalSignature\nextendedKeyUsage=serverAuth\n" % alt)
        run("req", "-new", *ec_key, "-keyout", name + ".key", "-out", name + ".csr",
            "-subj", "/CN=" + cn)
        run("x509", "-req", "-in", name + ".csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-set_serial", str(serial), "-days", "7", "-extfile", name + ".ext",
            "-out", name + ".pem")
    # Valid until a day before it was issued: expired from the start.
    run("x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
        "-set_serial", "1002", "-days", "-1", "-extfile", "server.ext", "-out", "expired.pem")
    shutil.copyfile(os.path.join(folder, "server.key"), os.path.join(folder, "expired.key"))
    run("req", "-x509", *ec_key, "-keyout", "self_signed.key", "-out", "self_signed.pem",
        "-days", "7", "-subj", "/CN=127.0.0.1",
        "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost")


def tls_context(folder, name):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(os.path.join(folder, name + ".pem"), os.path.join(folder, name + ".key"))
    return context


def write_whole(path, text):
    temp = path + ".part"
    with open(temp, "w", encoding="utf-8") as f:
        f.write(text)
    os.replace(temp, path)


def watch(parent_pid, lifetime):
    """Ends this process when the parent is gone or the lifetime is over."""
    started = time.monotonic()
    child_of_parent = parent_pid is not None and os.getppid() == parent_pid
    while True:
        time.sleep(0.25)
        gone = False
        if parent_pid is not None:
            if child_of_parent:
                gone = os.getppid() != parent_pid
            else:
                try:
                    os.kill(parent_pid, 0)
                except ProcessLookupError:
                    gone = True
                except PermissionError:
                    pass
        if gone or (lifetime and time.monotonic() - started > lifetime):
            os.kill(os.getpid(), signal.SIGTERM)
            return


def main():
    parser = argparse.ArgumentParser(description="Stand-in for skyclock's web services.")
    parser.add_argument("--dir")
    parser.add_argument("--info")
    parser.add_argument("--routes")
    parser.add_argument("--parent-pid", type=int)
    parser.add_argument("--lifetime", type=float, default=900)
    parser.add_argument("--openssl", default="openssl")
    args = parser.parse_args()

    signal.signal(signal.SIGTERM, lambda *_: sys.exit(0))
    own_folder = args.dir is None
    folder = tempfile.mkdtemp(prefix="fake-services-") if own_folder else os.path.abspath(args.dir)
    try:
        os.makedirs(folder, exist_ok=True)
        make_certificates(folder, args.openssl)
        routes_path = os.path.abspath(args.routes) if args.routes else os.path.join(folder, "routes.json")
        if not os.path.exists(routes_path):
            write_whole(routes_path, "{}")
        log_path = os.path.join(folder, "requests.log")
        open(log_path, "w").close()
        state = State(routes_path, log_path)

        servers = {
            "http": Server("http", None, state),
            "https": Server("https", tls_context(folder, "server"), state),
            "wrong_name": Server("wrong_name", tls_context(folder, "wrong_name"), state),
            "expired": Server("expired", tls_context(folder, "expired"), state),
            "self_signed": Server("self_signed", tls_context(folder, "self_signed"), state),
        }
        for server in servers.values():
            threading.Thread(target=server.serve_forever, daemon=True).start()

        https_host = "127.0.0.1:%d" % servers["https"].server_port
        ca = os.path.join(folder, "ca.pem")
        services_json = os.path.join(folder, "services.json")
        write_whole(services_json, json.dumps({
            "geolocation": "127.0.0.1:%d" % servers["http"].server_port,
            "forecast": https_host,
            "declination": https_host,
            "elevation": https_host,
            "ca_bundle": ca,
            "declination_key": "",
        }, indent=4))
        info = json.dumps({
            "pid": os.getpid(),
            "http_port": servers["http"].server_port,
            "https_port": servers["https"].server_port,
            "wrong_name_port": servers["wrong_name"].server_port,
            "expired_port": servers["expired"].server_port,
            "self_signed_port": servers["self_signed"].server_port,
            "ca": ca,
            "other_ca": os.path.join(folder, "other_ca.pem"),
            "dir": folder,
            "routes": routes_path,
            "requests": log_path,
            "services_json": services_json,
        })
        if args.info:
            write_whole(args.info, info + "\n")
        print(info, flush=True)

        if args.parent_pid is not None or args.lifetime:
            threading.Thread(target=watch, args=(args.parent_pid, args.lifetime), daemon=True).start()
        while True:
            time.sleep(1)
    except subprocess.CalledProcessError as e:
        sys.stderr.write("fake_services: openssl failed: %s\n" % e.stderr.decode(errors="replace"))
        return 1
    except KeyboardInterrupt:
        return 0
    finally:
        if own_folder:
            shutil.rmtree(folder, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
