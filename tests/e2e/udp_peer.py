#!/usr/bin/python3
# A peer on the simulated LAN that speaks the chat's datagrams itself, for the
# tests that need a partner without a desktop of its own. Run inside a node's
# namespace.
#
#   udp_peer.py listen DIR NAME [PORT]
#       A user NAME on PORT (27777): answers every "QueryUserId" with its
#       "SendUserId" (status Online) and appends every datagram it gets to
#       DIR/heard as "<source address>\t<text>", the text up to its NUL with
#       backslashes doubled and line feeds written as \n. Touches DIR/peer.ready
#       once it listens; runs until killed.
#   udp_peer.py ask ADDRESS TEXT [PORT]
#       Sends TEXT and a NUL from a port of its own and prints the first answer
#       the same way (nothing when none comes within three seconds).
#   udp_peer.py send ADDRESS TEXT [PORT]
#       Sends TEXT and a NUL.
import os
import select
import socket
import sys

PORT = 27777


def shown(data):
    text = data.split(b"\0", 1)[0].decode("latin-1")
    return text.replace("\\", "\\\\").replace("\n", "\\n")


def datagram(text):
    return text.encode("latin-1") + b"\0"


def endpoint(port=0):
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.setsockopt(socket.SOL_SOCKET, socket.SO_BROADCAST, 1)
    sock.bind(("0.0.0.0", port))
    return sock


def listen(folder, name, port):
    sock = endpoint(port)
    reply = datagram(f"SendUserId\n{name}\nudp_peer.py\n0\na peer of the test")
    open(os.path.join(folder, "peer.ready"), "w").close()
    while True:
        data, source = sock.recvfrom(65536)
        with open(os.path.join(folder, "heard"), "a", encoding="utf-8") as out:
            out.write(f"{source[0]}\t{shown(data)}\n")
        if data.startswith(b"QueryUserId"):
            sock.sendto(reply, source)


def main():
    mode = sys.argv[1]
    if mode == "listen":
        port = int(sys.argv[4]) if len(sys.argv) > 4 else PORT
        listen(sys.argv[2], sys.argv[3], port)
        return
    address, text = sys.argv[2], sys.argv[3]
    port = int(sys.argv[4]) if len(sys.argv) > 4 else PORT
    sock = endpoint()
    sock.sendto(datagram(text), (address, port))
    if mode == "ask" and select.select([sock], [], [], 3.0)[0]:
        print(shown(sock.recv(65536)))


main()
