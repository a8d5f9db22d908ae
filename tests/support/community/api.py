"""The web API of the loopback community service: sign-in and the community operations.

Published sets come from "catalog.json" in the state folder, which a test writes and may change at any time:
  {"qubs": [{"id", "name", "drum", "handle", "version", "file", "folder", "collection_id", ...}],
   "collections": [{"id", "name", "handle", "items": [qub ids]}]}
Each set's file lies in objects/community/live/<id>/v<version>/<file>; the service measures it on demand.
Sets shared through the API join them in memory. The signed-in user's own shares may be seeded with
  "mine": {"handle", "rows": [{..., "state", "refusal", "removal", "gets_30d"}], "collections": [{..., "status"}],
           "got": {id: time}, "liked": {id: time}}
which the first my-shares request takes in. The got list holds the sets downloaded, the liked list those liked;
a handle that another sharer of the catalog uses is taken.
"""

import hashlib
import json
import os
import secrets
import threading
import time
import urllib.parse

import store
from store import fail, ok

PREFIX = "/api/b6/community/"
SIGN_IN = "/api/b6/account/sign-in"
ACCOUNT = {"email": "tester@example.com", "password": "correct horse", "account": "acct-7"}
REASONS = {"store_samples", "copyright", "offensive", "broken", "misleading", "other"}
MAX_UPLOAD = 2147483648


def is_id(text):
    return isinstance(text, str) and 1 <= len(text) <= 32 and text.isascii() and text.isalnum()


class Api:
    def __init__(self, state):
        self.state = state
        self.store = store.StoreApi(state)
        self.lock = threading.Lock()
        self.token = secrets.token_hex(16)
        self.handle = ""
        self.shared = {}        # id -> qub record of sets shared through the API
        self.uploads = {}       # upload id -> reservation
        self.likes = {}
        self.stars = {}
        self.collections = {}
        self.got = {}           # id -> time of the download
        self.liked_at = {}
        self.seeded = False

    # ------------------------------------------------------------ catalog

    def catalog_data(self):
        try:
            with open(os.path.join(self.state.folder, "catalog.json"), "rb") as f:
                return json.loads(f.read())
        except (OSError, ValueError):
            return {}

    def catalog(self):
        data = self.catalog_data()
        qubs = {q["id"]: dict(q) for q in data.get("qubs", [])}
        with self.lock:
            qubs.update({k: dict(v) for k, v in self.shared.items()})
        collections = {c["id"]: dict(c) for c in data.get("collections", [])}
        with self.lock:
            collections.update({k: dict(v) for k, v in self.collections.items()})
        return qubs, collections

    def live_path(self, qub):
        return f"community/live/{qub['id']}/v{qub.get('version', 1)}/{qub['file']}"

    def row(self, qub):
        row = {k: qub[k] for k in ("id", "name", "drum", "handle", "version", "tags", "likes", "gets",
                                     "created", "updated", "collection_id", "collection_name", "state", "stats")
               if k in qub}
        row.setdefault("version", 1)
        return row

    def download_item(self, qub):
        full = os.path.join(self.state.objects, self.live_path(qub))
        digest = hashlib.sha256()
        with open(full, "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
        size = os.path.getsize(full)
        origin = "delivery" if qub.get("delivery") else "objects"
        path = "/" + urllib.parse.quote(self.live_path(qub))
        return {"id": qub["id"], "version": qub.get("version", 1), "url": qub.get("url") or
                self.state.signed_url(origin, "GET", path),
                "sha256": qub.get("sha256") or digest.hexdigest(),
                "size": size, "folder": qub.get("folder", ""), "file": qub["file"]}

    # ------------------------------------------------------------ account

    def signed_in(self, fields):
        return fields.get("account") == ACCOUNT["account"] and fields.get("token") == self.token

    # ------------------------------------------------------------ requests

    def get(self, handler, parsed):
        query = {k: v[0] for k, v in urllib.parse.parse_qs(parsed.query, keep_blank_values=True).items()}
        if parsed.path.startswith(store.PREFIX):
            return self.reply(handler, *self.store.answer_get(parsed.path, query))
        status, answer = self.answer_get(parsed.path, query)
        self.reply(handler, status, answer)

    def post(self, handler, parsed, body):
        try:
            request = json.loads(body or b"{}")
            assert isinstance(request, dict)
        except (ValueError, AssertionError):
            return self.reply(handler, *fail(400, "bad json"))
        if parsed.path == SIGN_IN:
            if request.get("email") == ACCOUNT["email"] and request.get("password") == ACCOUNT["password"]:
                return self.reply(handler, 200, {"status": "success", "account": ACCOUNT["account"],
                                                 "token": self.token})
            return self.reply(handler, *fail(401, "sign in"))
        if parsed.path.startswith(store.PREFIX):
            return self.reply(handler, *self.store.answer_post(parsed.path, request))
        if not parsed.path.startswith(PREFIX):
            return self.reply(handler, *fail(404, "This service is not available."))
        if not self.signed_in(request):
            return self.reply(handler, *fail(401, "sign in"))
        word = parsed.path[len(PREFIX):]
        verdict = self.state.take("verdict_" + word)
        if verdict:
            return self.reply(handler, int(verdict.get("status", 200)), verdict.get("answer", {}))
        method = getattr(self, "op_" + word.replace("-", "_"), None)
        if method is None:
            return self.reply(handler, *fail(404, "This service is not available."))
        with self.lock:
            pass
        self.reply(handler, *method(request))

    def reply(self, handler, status, answer):
        if self.state.take("bad_json"):
            return handler._send(status, b"{\"status\":\"success\",", {"Content-Type": "application/json"})
        handler._json(status, answer)

    def answer_get(self, path, query):
        if not path.startswith(PREFIX):
            return fail(404, "This service is not available.")
        word = path[len(PREFIX):]
        qubs, collections = self.catalog()
        if word == "catalog":
            ids = [i for i in query.get("ids", "").split(",") if i]
            rows = [qubs[i] for i in ids if i in qubs] if ids else list(qubs.values())
            if query.get("drum"):
                rows = [q for q in rows if q.get("drum") == query["drum"]]
            if query.get("q"):
                rows = [q for q in rows if query["q"].lower() in q.get("name", "").lower()]
            page = int(query.get("page") or 1)
            per_page = int(query.get("per_page") or 24)
            chosen = rows[(page - 1) * per_page: page * per_page]
            if query.get("group") == "collections":
                items = [dict(self.collection_row(c), kind="collection") for c in collections.values()]
            else:
                items = [dict(self.row(q), kind="qub") for q in chosen]
            return ok(total=len(rows), page=page, per_page=per_page, sort=query.get("sort", ""),
                      group=query.get("group", ""), items=items)
        if word == "qub":
            qub = qubs.get(query.get("id", ""))
            if qub is None:
                return fail(404, "unknown qub")
            detail = dict(self.row(qub), description=qub.get("description", ""))
            if "articulations" in qub:
                detail["articulations"] = qub["articulations"]
            return ok(qub=detail)
        if word == "collection":
            collection = collections.get(query.get("id", ""))
            if collection is None:
                return fail(404, "unknown collection")
            return ok(collection=self.collection_row(collection),
                      items=[self.row(qubs[i]) for i in collection.get("items", []) if i in qubs])
        if word == "match-set":
            # A set published with "d" (base64 of its 57 descriptor values) is matched against recordings.
            drum = query.get("drum", "")
            items = [{"id": q["id"], "d": q["d"]} for q in qubs.values() if q.get("drum") == drum and q.get("d")]
            return ok(drum=drum, descriptor_version=int(query.get("descriptor_version") or 0), items=items)
        return fail(404, "This service is not available.")

    def collection_row(self, c):
        return {"id": c["id"], "name": c.get("name", ""), "handle": c.get("handle", ""),
                "description": c.get("description", ""), "count": len(c.get("items", [])),
                "live_count": len(c.get("items", []))}

    # ------------------------------------------------------------ operations

    def op_download(self, r):
        qubs, _ = self.catalog()
        qub = qubs.get(r.get("id"))
        if qub is None:
            return fail(404, "unknown qub")
        with self.lock:
            self.got[qub["id"]] = int(time.time())
        return ok(**self.download_item(qub))

    def op_download_collection(self, r):
        qubs, collections = self.catalog()
        collection = collections.get(r.get("id"))
        if collection is None:
            return fail(404, "unknown collection")
        items = [self.download_item(qubs[i]) for i in collection.get("items", []) if i in qubs]
        return ok(collection_id=collection["id"], folder=collection.get("folder", collection.get("name", "")),
                  expires=int(time.time()) + 600, items=items)

    def op_like(self, r):
        qubs, _ = self.catalog()
        if r.get("id") not in qubs:
            return fail(404, "unknown qub")
        with self.lock:
            self.likes[r["id"]] = bool(r.get("on"))
            if r.get("on"):
                self.liked_at[r["id"]] = int(time.time())
            else:
                self.liked_at.pop(r["id"], None)
            count = sum(1 for v in self.likes.values() if v)
        return ok(id=r["id"], liked=bool(r.get("on")), likes=count)

    def op_rate(self, r):
        qubs, _ = self.catalog()
        if r.get("id") not in qubs:
            return fail(404, "unknown qub")
        with self.lock:
            self.stars[r["id"]] = int(r.get("stars", 0))
        return ok(id=r["id"], stars=int(r.get("stars", 0)), rating={"avg": float(r.get("stars", 0)), "count": 1})

    def op_report(self, r):
        if r.get("reason") not in REASONS:
            return fail(400, "report reason")
        qubs, _ = self.catalog()
        if r.get("id") not in qubs:
            return fail(404, "unknown qub")
        return ok()

    def op_handle(self, r):
        handle = r.get("handle", "")
        if not handle:
            return fail(400, "handle required")
        if handle.lower() in ("admin", "brontal"):
            return fail(409, "handle reserved")
        qubs, collections = self.catalog()
        others = {q.get("handle", "").lower() for q in qubs.values() if not q.get("mine")}
        others |= {c.get("handle", "").lower() for c in collections.values() if c["id"] not in self.collections}
        if handle.lower() in others - {""}:
            return fail(409, "handle taken")
        with self.lock:
            self.handle = handle
        return ok(handle=handle)

    def op_upload_reserve(self, r):
        with self.lock:
            if not self.handle:
                return fail(409, "handle required")
            qub_id = r.get("qub_id") or secrets.token_hex(6)
            version = self.shared.get(qub_id, {}).get("version", 0) + 1
            upload_id = secrets.token_hex(16)
            self.uploads[upload_id] = {"qub_id": qub_id, "collection_id": r.get("collection_id", ""),
                                       "version": version, "expires": int(time.time()) + 3600}
        if self.state.take("expire_reservation"):
            with self.lock:
                self.uploads[upload_id]["expired"] = True
        return ok(upload_id=upload_id, qub_id=qub_id, handle=self.handle, version=version,
                  collection_id=r.get("collection_id", ""), expires=self.uploads[upload_id]["expires"])

    def op_upload_ticket(self, r):
        upload = self.uploads.get(r.get("upload_id"))
        if upload is None:
            return fail(409, "upload closed")
        if upload.get("expired"):
            return fail(409, "reservation expired")
        if not isinstance(r.get("bytes"), int) or not 1 <= r["bytes"] <= MAX_UPLOAD:
            return fail(413, "too_large")
        digest = bytes.fromhex(r.get("sha256", ""))
        import base64
        upload.update(ticketed=True, bytes=r["bytes"], sha256=r["sha256"])
        path = f"/community/incoming/{r['upload_id']}.qub"
        return ok(upload_id=r["upload_id"], put_url=self.state.signed_url("objects", "PUT", path),
                  put_method="PUT", expires=int(time.time()) + 600,
                  put_headers={"content-length": str(r["bytes"]), "content-type": "application/octet-stream",
                               "x-amz-checksum-sha256": base64.b64encode(digest).decode()})

    def uploaded(self, path, body):
        with self.lock:
            upload_id = path.rsplit("/", 1)[-1].split(".")[0]
            if upload_id in self.uploads:
                self.uploads[upload_id]["received"] = len(body)

    def op_upload_complete(self, r):
        upload = self.uploads.get(r.get("upload_id"))
        if upload is None:
            return fail(409, "upload closed")
        if not upload.get("ticketed"):
            return fail(409, "not ticketed")
        if upload.get("received") != upload.get("bytes"):
            return fail(409, "upload closed")
        qub_id = upload["qub_id"]
        record = {"id": qub_id, "name": r.get("name", ""), "drum": r.get("drum", ""), "handle": self.handle,
                  "version": upload["version"], "tags": r.get("tags", []), "state": "processing",
                  "mine": True, "polls": 0}
        with self.lock:
            self.shared[qub_id] = record
            del self.uploads[r["upload_id"]]
        return ok(qub_id=qub_id, version=upload["version"], state="processing")

    def status_item(self, qub_id):
        with self.lock:
            record = self.shared.get(qub_id)
            if record is None:
                return None
            record["polls"] += 1
            after = self.state.faults().get("live_after_polls", 1)
            if record["state"] == "processing" and record["polls"] >= after:
                record["state"] = "live"
            return {"qub_id": qub_id, "state": record["state"], "version": record["version"],
                    "live_version": record["version"] if record["state"] == "live" else 0}

    def op_status(self, r):
        if "qub_ids" in r:
            items = [i for i in (self.status_item(q) for q in r["qub_ids"]) if i is not None]
            return ok(items=items)
        item = self.status_item(r.get("qub_id"))
        if item is None:
            return fail(404, "unknown qub")
        return ok(**item)

    def seed_mine(self):
        """Takes in the user's own shares that catalog.json seeds, once."""
        if self.seeded:
            return
        self.seeded = True
        mine = self.catalog_data().get("mine", {})
        with self.lock:
            if mine.get("handle") and not self.handle:
                self.handle = mine["handle"]
            for row in mine.get("rows", []):
                self.shared[row["id"]] = dict(row, mine=True, polls=0, seeded=True)
            for c in mine.get("collections", []):
                self.collections[c["id"]] = dict(c)
            self.got.update({k: int(v) for k, v in mine.get("got", {}).items()})
            self.liked_at.update({k: int(v) for k, v in mine.get("liked", {}).items()})
            self.likes.update({k: True for k in mine.get("liked", {})})

    def mine_row(self, q):
        row = dict(self.row(q), state=q["state"], latest_version=q.get("latest_version", q["version"]))
        for key in ("refusal", "removal", "gets_30d", "rating", "stats"):
            if key in q:
                row[key] = q[key]
        return row

    def mine_collection(self, c):
        members = [q for q in self.shared.values() if q.get("collection_id") == c["id"]]
        items = set(c.get("items", [])) | {q["id"] for q in members}
        live = sum(1 for q in members if q["state"] == "live")
        return dict(self.collection_row(c), count=len(items), live_count=live, status=c.get("status", "open"))

    def op_mine(self, r):
        self.seed_mine()
        with self.lock:
            rows = [self.mine_row(q) for q in self.shared.values()]
            collections = [self.mine_collection(c) for c in self.collections.values()]
        return ok(handle=self.handle, items=rows, collections=collections)

    def op_unshare(self, r):
        return self._change(r, "unshared")

    def op_delete(self, r):
        return self._change(r, None)

    def _change(self, r, state):
        self.seed_mine()
        with self.lock:
            if "collection_id" in r:
                c = self.collections.get(r["collection_id"])
                if c is None:
                    return fail(404, "unknown collection")
                members = [k for k, q in self.shared.items() if q.get("collection_id") == c["id"]]
                if state is None:
                    del self.collections[c["id"]]
                    for k in members:
                        del self.shared[k]
                else:
                    c["status"] = state
                    for k in members:
                        if self.shared[k]["state"] != "removed":
                            self.shared[k]["state"] = state
                return ok()
            record = self.shared.get(r.get("id"))
            if record is None:
                return fail(404, "unknown qub")
            if state is None:
                del self.shared[r["id"]]
            else:
                if record["state"] == "removed" or record.get("removal"):
                    return fail(409, "removed")
                record["state"] = state
        return ok()

    def op_collection_create(self, r):
        collection_id = secrets.token_hex(6)
        with self.lock:
            self.collections[collection_id] = {"id": collection_id, "name": r.get("name", ""),
                                               "handle": self.handle, "items": []}
        return ok(collection_id=collection_id)

    def op_collection_update(self, r):
        with self.lock:
            c = self.collections.get(r.get("collection_id"))
            if c is None:
                return fail(404, "unknown collection")
            for key in ("name", "description", "tags", "drum"):
                if key in r:
                    c[key] = r[key]
            row = self.collection_row(c)
        return ok(collection=row)

    def account_list(self, r, times, at_key):
        self.seed_mine()
        qubs, _ = self.catalog()
        with self.lock:
            chosen = sorted(((t, i) for i, t in times.items() if i in qubs), reverse=True)
        page = int(r.get("page", 1) or 1)
        per_page = int(r.get("per_page", 24) or 24)
        items = []
        for t, i in chosen[(page - 1) * per_page: page * per_page]:
            row = dict(self.row(qubs[i]))
            row["got_version"] = qubs[i].get("version", 1) if i in self.got else 0
            row[at_key] = t
            items.append(row)
        return ok(total=len(chosen), page=page, per_page=per_page, items=items)

    def op_got(self, r):
        return self.account_list(r, self.got, "got_at")

    def op_liked(self, r):
        return self.account_list(r, self.liked_at, "liked_at")
