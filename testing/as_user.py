"""Runs a test's commands as an ordinary user: nobody when the test runs as root (whose writes no
folder refuses), else the user running it, always with an environment made anew."""
import os
import shlex

NOBODY = 65534


def as_root():
    return os.geteuid() == 0


def own(path):
    """Gives a folder made by the test to the user the commands run as."""
    if as_root():
        os.chown(path, NOBODY, NOBODY)


def write_launcher(path, home, env, keep=()):
    """Writes the script `path` that runs its arguments in `home` as that user, with exactly `env`
    and the variables named in `keep` taken from the caller's environment."""
    drop = ("setpriv --reuid=%d --regid=%d --clear-groups" % (NOBODY, NOBODY)
            if as_root() else "")
    kept = " ".join('%s="$%s"' % (name, name) for name in keep)
    with open(path, "w") as f:
        f.write("#!/bin/sh\n# Runs its arguments as the test's user.\n"
                "cd %s || exit 1\nexec %s env -i %s %s \"$@\"\n"
                % (shlex.quote(home), drop, kept,
                   " ".join("%s=%s" % (k, shlex.quote(v)) for k, v in env.items())))
    os.chmod(path, 0o755)
