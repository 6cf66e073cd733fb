#!/usr/bin/python3
# An independent reader of Sparkplug B messages for the tests: Debian's python3-protobuf with the
# schema compiled by protoc into a temporary folder. Reads lines "TOPIC HEX" (mosquitto_sub -F
# '%t %x') on standard input and writes one JSON object a line: the topic and the payload as
# protobuf's own JSON form of it, or {"topic":..., "error":...} for a payload it cannot decode.
# Usage: sparkplug_reader.py SCHEMA.proto < lines
import importlib
import json
import os
import subprocess
import sys
import tempfile

from google.protobuf import json_format


def load(schema):
    out = tempfile.mkdtemp(prefix="sparkplug-reader-")
    folder, name = os.path.split(os.path.abspath(schema))
    subprocess.run(["protoc", "-I", folder, "--python_out", out, name], check=True)
    sys.path.insert(0, out)
    return importlib.import_module(name[: -len(".proto")] + "_pb2")


def main():
    module = load(sys.argv[1])
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        topic, _, hexed = line.partition(" ")
        raw = bytes.fromhex(hexed)
        if "/STATE/" in topic:
            print(json.dumps({"topic": topic, "text": raw.decode("utf-8", "replace")}), flush=True)
            continue
        payload = module.Payload()
        try:
            payload.ParseFromString(raw)
        except Exception as e:  # a payload protobuf does not take
            print(json.dumps({"topic": topic, "error": str(e)}), flush=True)
            continue
        decoded = json_format.MessageToDict(payload, preserving_proto_field_name=True)
        print(json.dumps({"topic": topic, "payload": decoded}), flush=True)


if __name__ == "__main__":
    main()
