// Soak of the real host: the back office posts one status message and one
// notification message a second; the memory of the host's process tree is
// sampled throughout and its trend reported, anonymous and file-backed apart.
// Run through bench/soak.sh (a private display, session bus and test hosts).
import { test } from 'node:test';
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { launchHost, certificateArgs } from '../tests/e2e/support/host.mjs';
import { startBackOffice } from '../tests/e2e/support/backOffice.mjs';
import { startNotificationServer } from '../tests/e2e/support/notificationServer.mjs';
import { waitFor } from '../tests/e2e/support/wait.mjs';

const MINUTES = Number(process.env.SOAK_MINUTES || 60);
const SAMPLE_SECONDS = Number(process.env.SOAK_SAMPLE_SECONDS || 30);

const TRAFFIC = `<!doctype html><meta charset="utf-8"><title>back office</title><script>
  let n = 0;
  setInterval(() => {
    n += 1;
    parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: {
      staffId: 'agent-1', status: n % 2 ? 'online' : 'busy', servicePaused: n % 3 === 0, isActive: true,
      imConnected: true, connectionUpdatedAt: new Date().toISOString() } }, '*');
    parent.postMessage({ type: 'HELMARK_DESKTOP_NOTIFICATION', payload: {
      title: '新消息 ' + n, body: '客户：你好，这是第 ' + n + ' 条消息。', ticketId: 'T' + n } }, '*');
  }, 1000);
</script>`;

// The host and every process below it.
function tree(root) {
  const all = [root];
  for (let i = 0; i < all.length; i++) {
    try {
      const children = execFileSync('pgrep', ['-P', String(all[i])], { encoding: 'utf8' }).trim();
      if (children) all.push(...children.split('\n').map(Number));
    } catch {
      /* no children */
    }
  }
  return all;
}

// Proportional set sizes in KiB from /proc/PID/smaps_rollup.
function memoryOf(pid) {
  const fields = { anon: 'Pss_Anon', file: 'Pss_File', shmem: 'Pss_Shmem' };
  const text = readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
  const read = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm').exec(text)?.[1] ?? 0);
  return Object.fromEntries(Object.entries(fields).map(([key, name]) => [key, read(name)]));
}

function sample(root) {
  const total = { anon: 0, file: 0, shmem: 0 };
  let host = null;
  for (const pid of tree(root)) {
    let memory;
    try {
      memory = memoryOf(pid);
    } catch {
      continue; // gone meanwhile
    }
    for (const key of Object.keys(total)) total[key] += memory[key];
    if (pid === root) host = memory;
  }
  return { total, host };
}

// Least-squares slope in MiB per hour of (seconds, KiB) points.
function slope(points) {
  const n = points.length;
  if (n < 2) return 0;
  const mx = points.reduce((s, [x]) => s + x, 0) / n;
  const my = points.reduce((s, [, y]) => s + y, 0) / n;
  const sxy = points.reduce((s, [x, y]) => s + (x - mx) * (y - my), 0);
  const sxx = points.reduce((s, [x]) => s + (x - mx) ** 2, 0);
  return sxx === 0 ? 0 : ((sxy / sxx) * 3600) / 1024;
}

const mib = (kib) => (kib / 1024).toFixed(1);

test(
  `soak: ${MINUTES} min of one status and one notification message a second`,
  { timeout: (MINUTES + 5) * 60000 },
  async () => {
    const backOffice = await startBackOffice();
    backOffice.page('https://admin.helmark.test/', TRAFFIC);
    const server = await startNotificationServer();
    const host = launchHost({ args: certificateArgs() });
    const rows = [];
    try {
      await waitFor('the first notification', () => server.notifyCalls().length > 0, { timeout: 60000 });
      const start = Date.now();
      const end = start + MINUTES * 60000;
      console.log('seconds  tree-anon  tree-file  tree-shmem  host-anon  host-file  notifications  (MiB)');
      while (Date.now() < end) {
        if (host.child.exitCode !== null || host.child.signalCode !== null) {
          throw new Error(`the host exited (${host.child.exitCode ?? host.child.signalCode}): ${host.stderr()}`);
        }
        const seconds = Math.round((Date.now() - start) / 1000);
        const { total, host: own } = sample(host.child.pid);
        const shown = server.notifyCalls().length;
        rows.push({ seconds, total, own, shown });
        console.log(
          [seconds, mib(total.anon), mib(total.file), mib(total.shmem), mib(own.anon), mib(own.file), shown]
            .map((v) => String(v).padStart(9))
            .join('  '),
        );
        await new Promise((resolve) =>
          setTimeout(resolve, Math.min(SAMPLE_SECONDS * 1000, Math.max(0, end - Date.now()))),
        );
      }
      const { total, host: own } = sample(host.child.pid);
      rows.push({ seconds: Math.round((Date.now() - start) / 1000), total, own, shown: server.notifyCalls().length });
    } finally {
      host.child.kill('SIGTERM');
      await host.exited;
      await server.stop();
      await backOffice.close();
    }
    // The first minutes are warm-up (caches filling); the trend is taken after them.
    const settled = rows.filter((r) => r.seconds >= Math.min(300, (MINUTES * 60) / 4));
    const trend = (pick) => slope(settled.map((r) => [r.seconds, pick(r)]));
    const first = rows[0];
    const last = rows.at(-1);
    console.log(`samples ${rows.length}, notifications shown ${last.shown} in ${last.seconds} s`);
    for (const [name, pick] of [
      ['tree anonymous', (r) => r.total.anon],
      ['tree file-backed', (r) => r.total.file],
      ['tree shared memory', (r) => r.total.shmem],
      ['host anonymous', (r) => r.own.anon],
      ['host file-backed', (r) => r.own.file],
    ]) {
      const values = rows.map(pick);
      console.log(
        `${name.padEnd(20)} first ${mib(pick(first))}  last ${mib(pick(last))}  min ${mib(Math.min(...values))}` +
          `  max ${mib(Math.max(...values))} MiB; trend after warm-up ${trend(pick).toFixed(1)} MiB/hour`,
      );
    }
  },
);
