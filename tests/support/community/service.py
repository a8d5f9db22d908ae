#!/usr/bin/env python3
"""A community service for tests, on loopback only.

It makes a certificate authority for the run and serves four origins over TLS:
  api       https://127.0.0.1:<port>/   the web API and sign-in
  objects   https://localhost:<port>/   the object store: presigned uploads and downloads
  delivery  https://127.0.0.1:<port>/   the content-delivery host, downloads only
  untrusted https://127.0.0.1:<port>/   signed by a second authority that the client is not told of

State lives in the folder given with --state:
  origins.json      written once every origin listens: their addresses and the trusted authority's file
  ca.pem            the trusted authority
  objects/          what the object store holds, by object path
  faults.json       read before every request: what to get wrong (see Faults)
  <origin>.log      one JSON line per request: method, path with query, headers, body digest and length

Faults, each {"times": n} or {} for always: "stall" {"seconds"}, "status_<origin>" {"status", "body", "location"},
"drop_<origin>" (the connection closes with no answer, as when the service is gone), "drop_after" {"bytes"},
"ignore_range", "pace" {"bytes_per_second"} (object downloads go no faster), "hold_after" {"bytes"} (an object
download sends that many bytes, then the rest once the fault is taken out of faults.json), "expire_links",
"verdict_<word>".
"""

import argparse
import base64
import datetime
import hashlib
import hmac
import http.server
import ipaddress
import json
import os
import socket
import ssl
import sys
import threading
import time
import urllib.parse

from cryptography import x509
from cryptography.hazmat.primitives import hashes, serialization
from cryptography.hazmat.primitives.asymmetric import ec
from cryptography.x509.oid import NameOID

ORIGINS = ("api", "objects", "delivery", "untrusted")


# ---------------------------------------------------------------- certificates

def _name(text):
    return x509.Name([x509.NameAttribute(NameOID.COMMON_NAME, text)])


def make_authority(common_name):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.now(datetime.timezone.utc)
    cert = (x509.CertificateBuilder()
            .subject_name(_name(common_name)).issuer_name(_name(common_name))
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.BasicConstraints(ca=True, path_length=0), critical=True)
            .add_extension(x509.KeyUsage(digital_signature=True, key_cert_sign=True, crl_sign=True,
                                         content_commitment=False, key_encipherment=False,
                                         data_encipherment=False, key_agreement=False,
                                         encipher_only=False, decipher_only=False), critical=True)
            .sign(key, hashes.SHA256()))
    return key, cert


def make_server_cert(authority_key, authority_cert, folder, stem):
    key = ec.generate_private_key(ec.SECP256R1())
    now = datetime.datetime.now(datetime.timezone.utc)
    names = [x509.DNSName("localhost"), x509.IPAddress(ipaddress.ip_address("127.0.0.1"))]
    cert = (x509.CertificateBuilder()
            .subject_name(_name("loopback")).issuer_name(authority_cert.subject)
            .public_key(key.public_key()).serial_number(x509.random_serial_number())
            .not_valid_before(now - datetime.timedelta(days=1))
            .not_valid_after(now + datetime.timedelta(days=30))
            .add_extension(x509.SubjectAlternativeName(names), critical=False)
            .add_extension(x509.BasicConstraints(ca=False, path_length=None), critical=True)
            .sign(authority_key, hashes.SHA256()))
    cert_path = os.path.join(folder, stem + ".crt")
    key_path = os.path.join(folder, stem + ".key")
    with open(cert_path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))
    with open(key_path, "wb") as f:
        f.write(key.private_bytes(serialization.Encoding.PEM, serialization.PrivateFormat.PKCS8,
                                  serialization.NoEncryption()))
    return cert_path, key_path


def write_pem(path, cert):
    with open(path, "wb") as f:
        f.write(cert.public_bytes(serialization.Encoding.PEM))


# ---------------------------------------------------------------- state

class State:
    def __init__(self, folder):
        self.folder = folder
        self.lock = threading.Lock()
        self.objects = os.path.join(folder, "objects")
        os.makedirs(self.objects, exist_ok=True)
        self.origins = {}
        self.secret = os.urandom(32)
        self.counters = {}

    def faults(self):
        try:
            with open(os.path.join(self.folder, "faults.json"), "rb") as f:
                return json.loads(f.read() or b"{}")
        except (OSError, ValueError):
            return {}

    def take(self, name):
        """Counts a fault's uses; answers whether it still applies (its "times", absent for always)."""
        faults = self.faults()
        fault = faults.get(name)
        if fault is None:
            return None
        with self.lock:
            used = self.counters.get(name, 0)
            times = fault.get("times") if isinstance(fault, dict) else None
            if times is not None and used >= times:
                return None
            self.counters[name] = used + 1
        return fault if isinstance(fault, dict) and fault else {"on": True}

    def wait_while_set(self, name, poll_seconds=0.01):
        """Returns once faults.json no longer names the fault: a gate that the test opens."""
        while name in self.faults():
            time.sleep(poll_seconds)

    def log(self, origin, record):
        line = json.dumps(record, sort_keys=True) + "\n"
        with self.lock:
            with open(os.path.join(self.folder, origin + ".log"), "a", encoding="utf-8") as f:
                f.write(line)

    def sign(self, method, path, expires):
        message = f"{method}\n{path}\n{expires}".encode()
        return hmac.new(self.secret, message, hashlib.sha256).hexdigest()

    def signed_url(self, origin, method, path, lifetime=600):
        expires = int(time.time()) + lifetime
        query = urllib.parse.urlencode({"X-Expires": expires, "X-Signature": self.sign(method, path, expires)})
        return f"{self.origins[origin]}{path.lstrip('/')}?{query}"

    def check_signature(self, method, path, query):
        try:
            expires = int(query["X-Expires"][0])
            signature = query["X-Signature"][0]
        except (KeyError, ValueError, IndexError):
            return "missing"
        if not hmac.compare_digest(signature, self.sign(method, path, expires)):
            return "forged"
        if expires < time.time() or self.take("expire_links"):
            return "expired"
        return None


# ---------------------------------------------------------------- handlers

class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "loopback"
    sys_version = ""

    def log_message(self, *args):
        pass

    @property
    def state(self):
        return self.server.state

    @property
    def origin(self):
        return self.server.origin

    def _read_body(self):
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length else b""

    def _record(self, body=b""):
        self.state.log(self.origin, {
            "method": self.command,
            "path": self.path,
            "headers": {k.lower(): v for k, v in self.headers.items()},
            "bytes": len(body),
            "sha256": hashlib.sha256(body).hexdigest(),
            "body": body.decode("utf-8", "replace") if len(body) < 65536 and self.origin == "api" else "",
        })

    def _send(self, status, body=b"", headers=None):
        self.send_response(status)
        headers = dict(headers or {})
        headers.setdefault("Content-Length", str(len(body)))
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        if body and self.command != "HEAD":
            self.wfile.write(body)

    def _json(self, status, value):
        self._send(status, json.dumps(value).encode(), {"Content-Type": "application/json"})

    def _stall(self):
        fault = self.state.take("stall")
        if fault:
            time.sleep(float(fault.get("seconds", 60)))

    def do_GET(self):
        self._record()
        self._stall()
        if self._common_faults():
            return
        parsed = urllib.parse.urlsplit(self.path)
        if self.origin in ("objects", "delivery", "untrusted"):
            return self._get_object(parsed)
        return self.server.api.get(self, parsed)

    def do_POST(self):
        body = self._read_body()
        self._record(body)
        self._stall()
        if self._common_faults():
            return
        if self.origin != "api":
            return self._send(405)
        return self.server.api.post(self, urllib.parse.urlsplit(self.path), body)

    def do_PUT(self):
        body = self._read_body()
        self._record(body)
        self._stall()
        if self._common_faults():
            return
        if self.origin != "objects":
            return self._send(405)
        return self._put_object(urllib.parse.urlsplit(self.path), body)

    def _common_faults(self):
        if self.state.take("drop_" + self.origin):
            # As a service that is gone: the connection closes with no answer at all.
            self.close_connection = True
            self.connection.shutdown(socket.SHUT_RDWR)
            return True
        fault = self.state.take("status_" + self.origin)
        if fault:
            status = int(fault.get("status", 500))
            headers = {"Location": fault["location"]} if "location" in fault else {}
            body = fault.get("body", "").encode()
            self._send(status, body, headers)
            return True
        return False

    def _get_object(self, parsed):
        path = urllib.parse.unquote(parsed.path.lstrip("/"))
        problem = self.state.check_signature("GET", "/" + parsed.path.lstrip("/"), urllib.parse.parse_qs(parsed.query))
        if problem is not None and not path.startswith("community-preview/"):
            return self._send(403, b"<Error><Code>AccessDenied</Code></Error>")
        full = os.path.join(self.state.objects, path)
        if ".." in path.split("/") or not os.path.isfile(full):
            return self._send(404, b"<Error><Code>NoSuchKey</Code></Error>")
        size = os.path.getsize(full)
        start = 0
        status = 200
        headers = {"Content-Type": "application/octet-stream", "Accept-Ranges": "bytes"}
        wanted = self.headers.get("Range")
        if wanted and not self.state.take("ignore_range"):
            try:
                unit, spec = wanted.split("=", 1)
                first = int(spec.split("-", 1)[0])
                assert unit == "bytes"
            except (ValueError, AssertionError):
                return self._send(416)
            if first >= size:
                return self._send(416, b"", {"Content-Range": f"bytes */{size}"})
            start, status = first, 206
            headers["Content-Range"] = f"bytes {first}-{size - 1}/{size}"
        headers["Content-Length"] = str(size - start)
        self.send_response(status)
        for name, value in headers.items():
            self.send_header(name, value)
        self.end_headers()
        drop = self.state.take("drop_after")
        left = int(drop["bytes"]) if drop else size - start
        pace = self.state.take("pace")
        rate = float(pace.get("bytes_per_second", 0)) if pace else 0
        hold = self.state.take("hold_after")
        until_hold = int(hold["bytes"]) if hold else None
        with open(full, "rb") as f:
            f.seek(start)
            while left > 0:
                if until_hold == 0:
                    self.wfile.flush()
                    self.state.wait_while_set("hold_after")
                    until_hold = None
                wanted = min(left, 1 << 16 if rate > 0 else 1 << 20)
                block = f.read(wanted if until_hold is None else min(wanted, until_hold))
                if not block:
                    break
                self.wfile.write(block)
                left -= len(block)
                if until_hold is not None:
                    until_hold -= len(block)
                if rate > 0:
                    time.sleep(len(block) / rate)
        if drop:
            self.wfile.flush()
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

    def _put_object(self, parsed, body):
        path = parsed.path.lstrip("/")
        problem = self.state.check_signature("PUT", "/" + path, urllib.parse.parse_qs(parsed.query))
        if problem is not None:
            return self._send(403, b"<Error><Code>AccessDenied</Code></Error>")
        digest = self.headers.get("x-amz-checksum-sha256")
        if digest is None or digest != base64.b64encode(hashlib.sha256(body).digest()).decode():
            return self._send(400, b"<Error><Code>BadDigest</Code></Error>")
        full = os.path.join(self.state.objects, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(body)
        self.server.api.uploaded(path, body)
        self._send(200)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = False

    def handle_error(self, request, client_address):
        # A client that stops reading (a refused range, a cancel) is no fault of the service.
        if not isinstance(sys.exc_info()[1], (ConnectionError, ssl.SSLError, TimeoutError)):
            super().handle_error(request, client_address)

    def __init__(self, origin, state, api, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.origin = origin
        self.state = state
        self.api = api
        self.socket = context.wrap_socket(self.socket, server_side=True)


def tls_context(cert_path, key_path):
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.minimum_version = ssl.TLSVersion.TLSv1_2
    context.load_cert_chain(cert_path, key_path)
    return context


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--state", required=True)
    parser.add_argument("--parent", type=int, default=0, help="a process whose end ends the service")
    args = parser.parse_args()
    folder = os.path.abspath(args.state)
    os.makedirs(folder, exist_ok=True)

    trusted_key, trusted = make_authority("loopback trusted authority")
    untrusted_key, untrusted = make_authority("loopback untrusted authority")
    write_pem(os.path.join(folder, "ca.pem"), trusted)
    good = tls_context(*make_server_cert(trusted_key, trusted, folder, "server"))
    bad = tls_context(*make_server_cert(untrusted_key, untrusted, folder, "untrusted"))

    from api import Api  # beside this file
    state = State(folder)
    api = Api(state)
    servers = {}
    for origin in ORIGINS:
        servers[origin] = Server(origin, state, api, bad if origin == "untrusted" else good)
    hosts = {"api": "127.0.0.1", "objects": "localhost", "delivery": "127.0.0.1", "untrusted": "127.0.0.1"}
    for origin, server in servers.items():
        state.origins[origin] = f"https://{hosts[origin]}:{server.server_address[1]}/"
        threading.Thread(target=server.serve_forever, daemon=True).start()

    described = dict(state.origins)
    described["ca"] = os.path.join(folder, "ca.pem")
    with open(os.path.join(folder, "origins.json.part"), "w") as f:
        json.dump(described, f)
    os.replace(os.path.join(folder, "origins.json.part"), os.path.join(folder, "origins.json"))

    # Ends with the test that started it, however that one ends.
    while True:
        time.sleep(0.2)
        if args.parent and os.getppid() != args.parent:
            return


if __name__ == "__main__":
    sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
    main()
