"""CPU time and peak memory of one whole-process run, for the comparison scripts."""
import os
import subprocess
import sys
import tempfile


def measure(cmd, folder, env):
    """CPU time (user + system) of one run of `cmd` in `folder` in ms, and its
    largest resident size in KB; stops the script when the run fails.

    The run is started by /usr/bin/time, which reads the size: a process's
    peak size also counts what the process that started it held before the
    program was loaded, and this script is far larger than a small program."""
    with tempfile.NamedTemporaryFile(mode="r") as peak:
        child = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", peak.name] + cmd, cwd=folder, env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        stderr = child.stderr.read()
        _, status, usage = os.wait4(child.pid, 0)
        if os.waitstatus_to_exitcode(status) != 0:
            sys.exit(f"{' '.join(cmd)} failed: {stderr.decode(errors='replace').strip()}")
        return (usage.ru_utime + usage.ru_stime) * 1000, int(peak.read().split()[-1])
