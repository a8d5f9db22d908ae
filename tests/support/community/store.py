"""The read-only store API of the loopback service, below "/api/b6/store/" (docs/store-api.md).

Libraries come from "store.json" in the state folder, which a test writes and may change at any time:
  {"version": "6.0.14",
   "libraries": [{"id", "name", "owned", "included", "listed", "page", "description", "folder",
                  "files": [names], "clips": [{"name", "file"}]}]}
A library's files lie in objects/store/<id>/<name>, its clips in objects/store-preview/<id>/<file>; the service
measures them on demand and answers with signed addresses on the object host.
"""

import hashlib
import json
import os

PREFIX = "/api/b6/store/"


def ok(**members):
    answer = {"status": "success"}
    answer.update(members)
    return 200, answer


def fail(status, message):
    return status, {"status": "error", "message": message}


class StoreApi:
    def __init__(self, state):
        self.state = state

    def data(self):
        try:
            with open(os.path.join(self.state.folder, "store.json"), "rb") as f:
                value = json.loads(f.read())
                return value if isinstance(value, dict) else {}
        except (OSError, ValueError):
            return {}

    def libraries(self):
        return {entry["id"]: entry for entry in self.data().get("libraries", []) if isinstance(entry, dict)}

    def object_path(self, library, name):
        return f"store/{library['id']}/{name}"

    def size_of(self, path):
        full = os.path.join(self.state.objects, path)
        return os.path.getsize(full) if os.path.isfile(full) else 0

    def row(self, library):
        files = library.get("files", [])
        return {"id": library["id"], "name": library.get("name", library["id"]),
                "bytes": sum(self.size_of(self.object_path(library, name)) for name in files),
                "owned": bool(library.get("owned", True)), "page": library.get("page", ""),
                "packs": [library["id"]]}

    def answer_get(self, path, query):
        word = path[len(PREFIX):]
        libraries = self.libraries()
        if word == "catalog":
            packs = [{"id": i, "name": l.get("name", i), "bytes": self.row(l)["bytes"],
                      "included": bool(l.get("included", False)), "installable": bool(l.get("owned", True))}
                     for i, l in libraries.items()]
            return ok(packs=packs)
        if word == "libraries":
            return ok(libraries=[self.row(l) for l in libraries.values() if l.get("listed", True)])
        if word == "library":
            library = libraries.get(query.get("id", ""))
            if library is None:
                return fail(404, "unknown library")
            clips = [{"name": c.get("name", ""),
                      "url": self.state.signed_url("objects", "GET",
                                                   f"/store-preview/{library['id']}/{c.get('file', '')}")}
                     for c in library.get("clips", [])]
            return ok(library=dict(self.row(library), description=library.get("description", ""), clips=clips))
        if word == "version":
            return ok(version=self.data().get("version", ""))
        return fail(404, "This service is not available.")

    def answer_post(self, path, request):
        if path[len(PREFIX):] != "manifest":
            return fail(404, "This service is not available.")
        library = self.libraries().get(request.get("id", ""))
        if library is None:
            return fail(404, "unknown library")
        if not library.get("owned", True):
            return fail(403, "This library is not yours yet.")
        files = []
        for name in library.get("files", []):
            object_path = self.object_path(library, name)
            full = os.path.join(self.state.objects, object_path)
            digest = hashlib.sha256()
            with open(full, "rb") as f:
                digest.update(f.read())
            files.append({"name": name, "size": os.path.getsize(full), "sha256": digest.hexdigest(),
                          "url": self.state.signed_url("objects", "GET", "/" + object_path)})
        return ok(folder=library.get("folder", library.get("name", library["id"])),
                  version=str(library.get("version", "1")), files=files)
