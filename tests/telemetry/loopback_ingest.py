#!/usr/bin/env python3
"""A crash-report ingest endpoint on the loopback interface, for the upload tests.

    loopback_ingest.py FOLDER [STATUS...]

Listens on 127.0.0.1 at a free port, which it writes to FOLDER/port. Each POST is kept as FOLDER/<n>.body with its
headers in FOLDER/<n>.headers, and its envelope as FOLDER/<n>.json: the header, the event and each attachment's
header with its bytes as text, or an "error" that says why the body is no envelope. Answers the given statuses in
turn, then the last one again (200 without any). Ends when FOLDER/stop appears.
"""

import http.server
import json
import pathlib
import sys
import threading


def parse_envelope(body):
    """The items of an envelope: every line ends with LF, attachments carry exactly their length."""
    def line_at(position):
        end = body.index(b'\n', position)
        return body[position:end], end + 1

    header_line, position = line_at(0)
    header = json.loads(header_line)
    if list(header) != ['event_id', 'sent_at']:
        raise ValueError('envelope header members: %r' % list(header))
    item_line, position = line_at(position)
    if item_line != b'{"type":"event"}':
        raise ValueError('event item header: %r' % item_line)
    event_line, position = line_at(position)
    event = json.loads(event_line)
    if event.get('event_id') != header['event_id']:
        raise ValueError('event id differs from the header')
    attachments = []
    while position < len(body):
        attachment_line, position = line_at(position)
        attachment = json.loads(attachment_line)
        if list(attachment) != ['type', 'length', 'filename', 'attachment_type', 'content_type']:
            raise ValueError('attachment header members: %r' % list(attachment))
        length = attachment['length']
        payload = body[position:position + length]
        if len(payload) != length or body[position + length:position + length + 1] != b'\n':
            raise ValueError('attachment %s is not %d bytes and a line feed' % (attachment['filename'], length))
        position += length + 1
        attachment['text'] = payload.decode('utf-8', 'replace')
        attachments.append(attachment)
    return {'header': header, 'event': event, 'attachments': attachments}


def main():
    folder = pathlib.Path(sys.argv[1])
    statuses = [int(status) for status in sys.argv[2:]] or [200]
    lock = threading.Lock()
    count = [0]

    class Handler(http.server.BaseHTTPRequestHandler):
        def do_POST(self):
            body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
            with lock:
                number = count[0]
                count[0] += 1
            try:
                parsed = parse_envelope(body)
            except (ValueError, KeyError, json.JSONDecodeError) as problem:
                parsed = {'error': str(problem)}
            parsed['path'] = self.path
            (folder / ('%d.body' % number)).write_bytes(body)
            (folder / ('%d.headers' % number)).write_text(str(self.headers))
            (folder / ('%d.json.tmp' % number)).write_text(json.dumps(parsed))
            (folder / ('%d.json.tmp' % number)).rename(folder / ('%d.json' % number))
            status = statuses[min(number, len(statuses) - 1)]
            self.send_response(status)
            self.send_header('Content-Length', '0')
            self.end_headers()

        def log_message(self, *args):
            pass

    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    server.timeout = 0.2
    (folder / 'port.tmp').write_text(str(server.server_address[1]))
    (folder / 'port.tmp').rename(folder / 'port')
    while not (folder / 'stop').exists():
        server.handle_request()


if __name__ == '__main__':
    main()
