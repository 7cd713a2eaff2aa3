#!/usr/bin/python3
# Stands in for llama.cpp's server in the tests: the same command line, a health check that
# says "loading" for a moment before "ok", and chat completions in the OpenAI format. Each
# start appends its command line, as JSON, to the file named by QOVA_FAUX_SERVEUR_TRACE.
import json
import os
import sys
import time
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

args = sys.argv[1:]
trace = os.environ.get("QOVA_FAUX_SERVEUR_TRACE")
if trace:
    with open(trace, "a", encoding="utf-8") as f:
        f.write(json.dumps(sys.argv) + "\n")
port = int(args[args.index("--port") + 1])
modele = os.path.basename(args[args.index("-m") + 1])
debut = time.monotonic()
CHARGEMENT_S = 1.0


class Serveur(BaseHTTPRequestHandler):
    def log_message(self, *_):
        pass

    def repondre(self, statut, corps):
        donnees = json.dumps(corps).encode()
        self.send_response(statut)
        self.send_header("Content-Type", "application/json")
        self.send_header("Content-Length", str(len(donnees)))
        self.end_headers()
        self.wfile.write(donnees)

    def do_GET(self):
        if self.path == "/health":
            if time.monotonic() - debut < CHARGEMENT_S:
                self.repondre(503, {"error": {"code": 503, "message": "Loading model"}})
            else:
                self.repondre(200, {"status": "ok"})
        elif self.path == "/v1/models":
            self.repondre(200, {"object": "list", "data": [{"id": modele}]})
        else:
            self.repondre(404, {"error": {"code": 404, "message": "File Not Found"}})

    def do_POST(self):
        longueur = int(self.headers.get("Content-Length", "0"))
        demande = json.loads(self.rfile.read(longueur))
        if self.path != "/v1/chat/completions" or "messages" not in demande:
            self.repondre(404, {"error": {"code": 404, "message": "File Not Found"}})
            return
        contenu = json.dumps({"body": "Appeler Jean", "title": "",
                              "due_at": "2026-12-21T09:00:00+01:00", "severity": "normal"})
        self.repondre(200, {"object": "chat.completion", "model": modele,
                            "choices": [{"index": 0, "finish_reason": "stop",
                                         "message": {"role": "assistant", "content": contenu}}]})


ThreadingHTTPServer(("127.0.0.1", port), Serveur).serve_forever()
