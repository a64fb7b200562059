// Side-by-side bench: our host, Chromium as an app window, and the engine's
// floor program, on one back-office page over local HTTPS, in alternating
// rounds; prints medians (min–max) and the ratios. Run through bench/run.sh,
// which builds what it needs and provides the display, window manager,
// session bus and notification server.
import { spawn, execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBenchBackOffice } from './backOffice.mjs';

const env = (name) => {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (run bench/run.sh)`);
  return value;
};
const ROUNDS = Number(process.env.BENCH_ROUNDS || 5);
const IDLE_SECONDS = Number(process.env.BENCH_IDLE_SECONDS || 30);
const SETTLE_SECONDS = Number(process.env.BENCH_SETTLE_SECONDS || 10);
const LONG_IDLE_SECONDS = Number(process.env.BENCH_LONG_IDLE_SECONDS || 60);
const PORT = 8443;
const HOST = 'admin.helmark.localhost';
const URL_ = `https://${HOST}:${PORT}/`;
const CERT = env('BENCH_CERT');
const KEY = env('BENCH_KEY');
const NOTIFY_LOG = process.env.BENCH_NOTIFY_LOG;
const TICKS = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }));
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function spkiHash(certFile) {
  const pub = execFileSync('openssl', ['x509', '-in', certFile, '-pubkey', '-noout']);
  const der = execFileSync('openssl', ['pkey', '-pubin', '-outform', 'der'], { input: pub });
  return execFileSync('openssl', ['dgst', '-sha256', '-binary'], { input: der }).toString('base64');
}

const contenders = {
  ours: (profile) => ({
    command: env('BENCH_HOST_BINARY'),
    args: [`--test-certificate=${CERT}`, `--test-certificate-host=${HOST}`],
    title: '^琪羽SDK客服工作台$',
    profile,
  }),
  chromium: (profile) => ({
    command: 'chromium',
    args: [`--app=${URL_}`, `--user-data-dir=${path.join(profile, 'chromium')}`, '--no-first-run', '--no-default-browser-check',
      '--disable-background-networking', '--disable-component-update', '--disable-sync', '--disable-quic',
      `--ignore-certificate-errors-spki-list=${spkiHash(CERT)}`, '--window-size=1440,900',
      ...(process.getuid() === 0 ? ['--no-sandbox'] : [])],
    title: 'bench back office',
    profile,
  }),
  floor: (profile) => ({ command: env('BENCH_FLOOR_BINARY'), args: [URL_, CERT, HOST], title: '^floor$', profile }),
};

function processTable() {
  const table = new Map();
  for (const line of execFileSync('ps', ['-eo', 'pid=,ppid='], { encoding: 'utf8' }).split('\n')) {
    const [pid, ppid] = line.trim().split(/\s+/).map(Number);
    if (pid) table.set(pid, ppid);
  }
  return table;
}

function tree(root) {
  const table = processTable();
  const found = [root];
  for (let i = 0; i < found.length; i++) for (const [pid, ppid] of table) if (ppid === found[i]) found.push(pid);
  return found.filter((pid) => existsSync(`/proc/${pid}`));
}

function readField(file, pattern) {
  try {
    const match = pattern.exec(readFileSync(file, 'utf8'));
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function memory(pids) {
  let pss = 0;
  let rss = 0;
  for (const pid of pids) {
    pss += readField(`/proc/${pid}/smaps_rollup`, /^Pss:\s+(\d+)/m);
    rss += readField(`/proc/${pid}/smaps_rollup`, /^Rss:\s+(\d+)/m);
  }
  return { pss: pss / 1024, rss: rss / 1024 };
}

// CPU milliseconds and context switches per process.
function cpu(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      const ms = ((Number(fields[11]) + Number(fields[12])) * 1000) / TICKS;
      const status = readFileSync(`/proc/${pid}/status`, 'utf8');
      const switches = readField(`/proc/${pid}/status`, /^voluntary_ctxt_switches:\s+(\d+)/m) +
        readField(`/proc/${pid}/status`, /^nonvoluntary_ctxt_switches:\s+(\d+)/m);
      const name = /^Name:\s+(.*)$/m.exec(status)?.[1] ?? String(pid);
      out.set(pid, { ms, switches, name });
    } catch {
      /* gone */
    }
  }
  return out;
}

function cpuDelta(before, after) {
  let ms = 0;
  let switches = 0;
  const perProcess = {};
  for (const [pid, now] of after) {
    const then = before.get(pid) ?? { ms: 0, switches: 0 };
    ms += now.ms - then.ms;
    switches += now.switches - then.switches;
    perProcess[now.name] = (perProcess[now.name] ?? 0) + (now.ms - then.ms);
  }
  return { ms, switches, perProcess };
}

function windowOf(title) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', title], { encoding: 'utf8' }).trim().split('\n')[0];
  } catch {
    return undefined;
  }
}

async function waitFor(probe, timeout = 30000) {
  const deadline = Date.now() + timeout;
  while (Date.now() < deadline) {
    const value = probe();
    if (value) return value;
    await sleep(20);
  }
  throw new Error('timed out');
}

async function keyLatency(backOffice, windowId, key) {
  const arrival = backOffice.next((b) => b.event === 'key' && b.key === key);
  const sent = performance.now();
  spawnSync('xdotool', ['key', key]);
  return (await arrival) - sent;
}

async function runOnce(name, backOffice, { measure }) {
  const profile = mkdtempSync(path.join(tmpdir(), `bench-${name}-`));
  const spec = contenders[name](profile);
  const childEnv = { ...process.env, HOME: profile, XDG_DATA_HOME: path.join(profile, 'data'), XDG_CACHE_HOME: path.join(profile, 'cache'), XDG_CONFIG_HOME: path.join(profile, 'config') };
  const result = {};
  // A warm profile: one run to fill it, then the measured one.
  for (const warm of [true, false]) {
    const loaded = backOffice.next((b) => b.event === 'loaded', 60000);
    const started = performance.now();
    const child = spawn(spec.command, spec.args, { env: childEnv, stdio: ['ignore', 'ignore', process.env.BENCH_VERBOSE ? 'inherit' : 'ignore'] });
    await loaded;
    result.startMs = performance.now() - started;
    const windowId = await waitFor(() => windowOf(spec.title));
    if (!warm && measure) {
      await sleep(SETTLE_SECONDS * 1000);
      Object.assign(result, { afterLoad: memory(tree(child.pid)), processes: tree(child.pid).length });
      const before = cpu(tree(child.pid));
      await sleep(IDLE_SECONDS * 1000);
      result.idle = cpuDelta(before, cpu(tree(child.pid)));
      await sleep(Math.max(0, LONG_IDLE_SECONDS - IDLE_SECONDS - SETTLE_SECONDS) * 1000);
      result.afterMinute = memory(tree(child.pid));
      // Focus the page, then time key presses to the page's keydown.
      spawnSync('xdotool', ['windowactivate', '--sync', windowId]);
      const geometry = execFileSync('xdotool', ['getwindowgeometry', windowId], { encoding: 'utf8' });
      const [, x, y] = /Position: (\d+),(\d+)/.exec(geometry).map(Number);
      spawnSync('xdotool', ['mousemove', String(x + 700), String(y + 450), 'click', '1']);
      await sleep(500);
      const idleKeys = [];
      for (const key of 'abcde') idleKeys.push(await keyLatency(backOffice, windowId, key));
      result.keyIdleMs = median(idleKeys);
      if (name === 'ours') {
        const before = NOTIFY_LOG && existsSync(NOTIFY_LOG) ? notifyCount() : 0;
        backOffice.burst(50);
        await sleep(50);
        result.keyBurstMs = await keyLatency(backOffice, windowId, 'f');
        const burstStart = performance.now();
        if (NOTIFY_LOG) {
          await waitFor(() => notifyCount() >= before + 50, 120000).catch(() => null);
          result.burst50 = { shown: notifyCount() - before, ms: performance.now() - burstStart };
        }
      }
    }
    const pids = tree(child.pid);
    const closing = performance.now();
    spawnSync('wmctrl', ['-i', '-c', windowId]);
    await waitFor(() => pids.every((pid) => !existsSync(`/proc/${pid}`)), 30000).catch(() => {
      for (const pid of pids) {
        try {
          process.kill(pid, 'SIGKILL');
        } catch {
          /* gone */
        }
      }
    });
    result.closeMs = performance.now() - closing;
  }
  return result;
}

function notifyCount() {
  return readFileSync(NOTIFY_LOG, 'utf8').split('\n').filter((line) => / Notify /.test(line)).length;
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

function summary(values) {
  const present = values.filter((v) => typeof v === 'number' && Number.isFinite(v));
  if (!present.length) return null;
  return { median: median(present), min: Math.min(...present), max: Math.max(...present) };
}

const format = (s, unit) => (s ? `${s.median.toFixed(0)} ${unit} (${s.min.toFixed(0)}–${s.max.toFixed(0)})` : '–');
const ratio = (a, b) => (a && b && b.median > 0 ? (a.median / b.median).toFixed(2) : '');

async function main() {
  const names = (process.env.BENCH_CONTENDERS || 'ours,chromium,floor').split(',');
  const backOffice = await startBenchBackOffice({ cert: CERT, key: KEY, port: PORT });
  console.log(`bench: ${ROUNDS} rounds, page script ${(backOffice.scriptBytes / 1024).toFixed(0)} KB, idle window ${IDLE_SECONDS} s`);
  const runs = Object.fromEntries(names.map((n) => [n, []]));
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const order = round % 2 ? [...names].reverse() : names;
      for (const name of order) {
        const result = await runOnce(name, backOffice, { measure: true });
        runs[name].push(result);
        console.log(`round ${round + 1} ${name}: ${JSON.stringify({ startMs: Math.round(result.startMs), pss: Math.round(result.afterLoad?.pss), idleMs: Math.round(result.idle?.ms), keyIdleMs: Math.round(result.keyIdleMs), keyBurstMs: result.keyBurstMs && Math.round(result.keyBurstMs), burst50: result.burst50, idleByProcess: result.idle?.perProcess })}`);
      }
    }
  } finally {
    await backOffice.close();
  }
  const metrics = [
    ['start to back office loaded, warm profile', (r) => r.startMs, 'ms'],
    ['PSS of the process tree after load', (r) => r.afterLoad?.pss, 'MB'],
    ['RSS of the process tree after load', (r) => r.afterLoad?.rss, 'MB'],
    ['PSS after a minute idle', (r) => r.afterMinute?.pss, 'MB'],
    ['processes', (r) => r.processes, ''],
    [`idle CPU over ${IDLE_SECONDS} s`, (r) => r.idle?.ms, 'ms'],
    [`context switches over ${IDLE_SECONDS} s`, (r) => r.idle?.switches, ''],
    ['key press to the page\'s keydown, idle', (r) => r.keyIdleMs, 'ms'],
    ['key press during a burst of 50 notifications', (r) => r.keyBurstMs, 'ms'],
    ['close to the whole tree gone', (r) => r.closeMs, 'ms'],
  ];
  const header = ['metric', ...names, ...(names.includes('chromium') ? ['ours/Chromium'] : []), ...(names.includes('floor') ? ['ours/floor'] : [])];
  console.log(`\n| ${header.join(' | ')} |\n|${header.map(() => '---').join('|')}|`);
  for (const [label, pick, unit] of metrics) {
    const s = Object.fromEntries(names.map((n) => [n, summary(runs[n].map(pick))]));
    const cells = [label, ...names.map((n) => format(s[n], unit))];
    if (names.includes('chromium')) cells.push(ratio(s.ours, s.chromium));
    if (names.includes('floor')) cells.push(ratio(s.ours, s.floor));
    console.log(`| ${cells.join(' | ')} |`);
  }
  const bursts = runs.ours?.map((r) => r.burst50).filter(Boolean) ?? [];
  if (bursts.length) console.log(`\nburst of 50 notification messages (ours): ${bursts.map((b) => `${b.shown} shown in ${Math.round(b.ms)} ms`).join('; ')}`);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
