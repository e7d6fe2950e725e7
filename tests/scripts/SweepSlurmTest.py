"""scripts/sweep-slurm on a one-node Slurm cluster started on this machine for the test.

The cluster lives in a temporary folder: a munge key made for it, a slurm.conf naming this
machine, the controller and the node's daemon run as the current user (root, as CI runs), and all
of it stopped at the end. Without root or without the packages (scripts/setup slurm) the test is
skipped with the reason; under CI (CI=true) it must run."""

import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

REPO = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(REPO, "scripts", "sweep-slurm")
PROGRAM = os.environ.get("SNACKSPRINT", os.path.join(REPO, "build", "debug", "snacksprint"))
DAEMONS = ["munged", "slurmctld", "slurmd", "sbatch", "sinfo", "squeue"]
SWEEP = ["--players", "autoplay,idle", "--jobs", "2",
         "--vary", "Level:LevelController._startOffset=16,24"]


def why_not_runnable():
    missing = [d for d in DAEMONS if shutil.which(d) is None]
    if missing:
        return "missing " + ", ".join(missing) + " (install with scripts/setup slurm)"
    if os.geteuid() != 0:
        return "the Slurm daemons need root to start jobs as the user"
    if not os.access(PROGRAM, os.X_OK):
        return "no program at " + PROGRAM
    return None


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class OneNodeCluster:
    """munged, slurmctld and slurmd for one node, all in one folder."""

    def __init__(self, root):
        self.root = root
        self.processes = []
        self.conf = os.path.join(root, "slurm.conf")
        self.socket = os.path.join(root, "munge.socket")
        self.host = socket.gethostname().split(".")[0]
        self.env = dict(os.environ, SLURM_CONF=self.conf)

    def path(self, name):
        return os.path.join(self.root, name)

    def start(self):
        for d in ["state", "spool", "munge"]:
            os.makedirs(self.path(d), mode=0o700)
        key = self.path("munge/munge.key")
        with open(key, "wb") as f:
            f.write(os.urandom(1024))
        os.chmod(key, 0o400)
        self.spawn(["munged", "--foreground", "--force", "--socket", self.socket,
                    "--key-file", key, "--log-file", self.path("munge/munged.log"),
                    "--pid-file", self.path("munge/munged.pid"),
                    "--seed-file", self.path("munge/munged.seed")], "munged")
        self.wait_for(lambda: os.path.exists(self.socket), 20, "munged's socket")
        cpus = os.cpu_count() or 1
        user = subprocess.run(["id", "-un"], capture_output=True, text=True).stdout.strip()
        with open(self.conf, "w") as f:
            f.write("\n".join([
                "ClusterName=snacktest",
                f"SlurmctldHost={self.host}(127.0.0.1)",
                f"SlurmUser={user}",
                f"SlurmdUser={user}",
                f"SlurmctldPort={free_port()}",
                f"SlurmdPort={free_port()}",
                f"AuthInfo=socket={self.socket}",
                f"StateSaveLocation={self.path('state')}",
                f"SlurmdSpoolDir={self.path('spool')}",
                f"SlurmctldPidFile={self.path('slurmctld.pid')}",
                f"SlurmdPidFile={self.path('slurmd.pid')}",
                f"SlurmctldLogFile={self.path('slurmctld.log')}",
                f"SlurmdLogFile={self.path('slurmd.log')}",
                "ProctrackType=proctrack/linuxproc",
                "TaskPlugin=task/none",
                "JobAcctGatherType=jobacct_gather/none",
                "AccountingStorageType=accounting_storage/none",
                "JobCompType=jobcomp/none",
                "SelectType=select/cons_tres",
                "SelectTypeParameters=CR_CPU",
                "MpiDefault=none",
                "ReturnToService=2",
                "SchedulerType=sched/backfill",
                "SlurmctldTimeout=30",
                "SlurmdTimeout=30",
                f"NodeName={self.host} NodeAddr=127.0.0.1 CPUs={cpus} State=UNKNOWN",
                "PartitionName=sweep Nodes=ALL Default=YES MaxTime=INFINITE State=UP",
                ""]))
        self.spawn(["slurmctld", "-D", "-i", "-f", self.conf], "slurmctld")
        self.spawn(["slurmd", "-D", "-f", self.conf, "-N", self.host], "slurmd")
        self.wait_for(self.node_idle, 60, "the node to be idle in sinfo")

    def spawn(self, command, name):
        log = open(self.path(name + ".out"), "w")
        self.processes.append((name, subprocess.Popen(command, stdout=log, stderr=subprocess.STDOUT,
                                                      env=self.env), log))

    def node_idle(self):
        for name, process, _ in self.processes:
            if process.poll() is not None:
                raise RuntimeError(f"{name} ended with {process.returncode}:\n" + self.logs())
        result = subprocess.run(["sinfo", "-h", "-o", "%t"], capture_output=True, text=True,
                                env=self.env)
        return result.returncode == 0 and result.stdout.strip() == "idle"

    def queue_empty(self):
        result = subprocess.run(["squeue", "-h"], capture_output=True, text=True, env=self.env)
        return result.returncode == 0 and result.stdout.strip() == ""

    def wait_for(self, condition, seconds, what):
        end = time.monotonic() + seconds
        while not condition():
            if time.monotonic() > end:
                raise RuntimeError(f"no {what} after {seconds} s:\n" + self.logs())
            time.sleep(0.2)

    def logs(self):
        text = ""
        for name in ["munged.out", "slurmctld.out", "slurmd.out", "slurmctld.log", "slurmd.log"]:
            p = self.path(name)
            if os.path.exists(p):
                with open(p, errors="replace") as f:
                    text += f"--- {name}\n" + "".join(f.readlines()[-30:])
        return text

    def stop(self):
        # The node's daemon, then the controller, then munge: each by its own process.
        for name, process, log in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=20)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
            log.close()


class SweepSlurmTest(unittest.TestCase):
    def setUp(self):
        reason = why_not_runnable()
        if reason:
            if os.environ.get("CI") == "true":
                self.fail("CI must run the Slurm test, but " + reason)
            self.skipTest(reason)
        self.root = tempfile.mkdtemp(prefix="snack-slurm-")
        os.chmod(self.root, 0o755)
        self.cluster = OneNodeCluster(self.root)
        try:
            self.cluster.start()
        except Exception:
            self.cluster.stop()
            raise

    def tearDown(self):
        self.cluster.stop()
        shutil.rmtree(self.root, ignore_errors=True)

    def test_the_arrays_merged_folder_equals_the_one_machine_sweep(self):
        out = os.path.join(self.root, "cluster")
        submitted = subprocess.run([SCRIPT, "5", "3", out] + SWEEP, capture_output=True, text=True,
                                   env=dict(self.cluster.env, SNACKSPRINT=PROGRAM))
        self.assertEqual(submitted.returncode, 0, submitted.stderr)
        self.assertIn("job array", submitted.stdout)
        self.cluster.wait_for(self.cluster.queue_empty, 240, "empty queue")
        merged = os.path.join(out, "races.csv")
        logs = ""
        for name in sorted(os.listdir(os.path.join(out, "logs"))):
            with open(os.path.join(out, "logs", name), errors="replace") as f:
                logs += f"--- {name}\n{f.read()}"
        self.assertTrue(os.path.exists(merged), "nothing merged:\n" + logs + self.cluster.logs())
        for i in range(1, 4):
            with open(os.path.join(out, "shards", str(i), "sweep.txt")) as f:
                self.assertIn(f"shard={i}/3\n", f.read())

        whole = os.path.join(self.root, "whole")
        alone = subprocess.run([PROGRAM, "--sweep", "5", "--out", whole] + SWEEP,
                               capture_output=True, text=True)
        self.assertEqual(alone.returncode, 0, alone.stderr)
        for name in ["races.csv", "sizes.csv", "sweep.txt", "report.html"]:
            with open(os.path.join(out, name)) as a, open(os.path.join(whole, name)) as b:
                self.assertEqual(a.read(), b.read(), name + " differs")
        with open(merged) as f:
            rows = f.read().splitlines()
        self.assertEqual(len(rows), 1 + 5 * 2 * 2)  # seeds x variants x player models

    def test_arguments_the_script_gives_itself_are_refused(self):
        for args in [["0", "3", "o"], ["5", "x", "o"], ["5", "3", "o", "--shard", "1/2"]]:
            result = subprocess.run([SCRIPT] + [a if a != "o" else os.path.join(self.root, "o")
                                                for a in args],
                                    capture_output=True, text=True,
                                    env=dict(self.cluster.env, SNACKSPRINT=PROGRAM))
            self.assertEqual(result.returncode, 2, args)
            self.assertIn("sweep-slurm:", result.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
