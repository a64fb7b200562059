"""Runs a program as a user who is not root (uid 1000 in a user namespace of
its own, the caller's uid outside) in which no further user namespace can be
made: what a kernel without unprivileged user namespaces gives a user."""
import ctypes
import os
import sys

CLONE_NEWUSER = 0x10000000


def write(path, text):
    with open(path, "w") as file:
        file.write(text)


uid, gid = os.getuid(), os.getgid()
libc = ctypes.CDLL(None, use_errno=True)
if libc.unshare(CLONE_NEWUSER) != 0:
    sys.exit(f"unshare: {os.strerror(ctypes.get_errno())}")
write("/proc/self/uid_map", f"1000 {uid} 1\n")
write("/proc/self/setgroups", "deny\n")
write("/proc/self/gid_map", f"1000 {gid} 1\n")
write("/proc/sys/user/max_user_namespaces", "0\n")
os.execvp(sys.argv[1], sys.argv[1:])
