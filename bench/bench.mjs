// Side-by-side bench: our host, Chromium as an app window, and the engine's
// floor program, on one back-office page over local HTTPS, in alternating
// rounds; prints medians (min–max) and the ratios. Run through bench/run.sh,
// which builds what it needs and provides the display, window manager,
// session bus and notification server.
import { spawn, execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, existsSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { startBenchBackOffice } from './backOffice.mjs';
import { startNotificationServer } from '../tests/e2e/support/notificationServer.mjs';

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
    args: [
      `--app=${URL_}`,
      `--user-data-dir=${path.join(profile, 'chromium')}`,
      '--no-first-run',
      '--no-default-browser-check',
      '--disable-background-networking',
      '--disable-component-update',
      '--disable-sync',
      '--disable-quic',
      `--ignore-certificate-errors-spki-list=${spkiHash(CERT)}`,
      '--window-size=1440,900',
      ...(process.getuid() === 0 ? ['--no-sandbox'] : []),
    ],
    title: 'bench back office',
    profile,
  }),
  floor: (profile) => ({ command: env('BENCH_FLOOR_BINARY'), args: [URL_, CERT, HOST], title: '^floor$', profile }),
  // The floor drawing as the host does where there is no GPU: without compositing.
  floorNoCompositing: (profile) => ({
    command: env('BENCH_FLOOR_BINARY'),
    args: ['--no-compositing', URL_, CERT, HOST],
    title: '^floor$',
    profile,
  }),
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
  const pssByProcess = {};
  for (const pid of pids) {
    const own = readField(`/proc/${pid}/smaps_rollup`, /^Pss:\s+(\d+)/m);
    pss += own;
    rss += readField(`/proc/${pid}/smaps_rollup`, /^Rss:\s+(\d+)/m);
    const name = /^Name:\s+(.*)$/m.exec(readFileSyncSafe(`/proc/${pid}/status`))?.[1] ?? String(pid);
    pssByProcess[name] = Math.round((pssByProcess[name] ?? 0) + own / 1024);
  }
  return { pss: pss / 1024, rss: rss / 1024, pssByProcess };
}

function readFileSyncSafe(file) {
  try {
    return readFileSync(file, 'utf8');
  } catch {
    return '';
  }
}

// CPU milliseconds and context switches of every thread, with its process's
// name, from the scheduler's own accounting: the tick-based counters in
// /proc/PID/stat move in 10 ms steps, too coarse for an idle process, and
// the switch counts in /proc/PID/status are the main thread's alone.
function cpu(pids) {
  const out = new Map();
  for (const pid of pids) {
    const name = /^Name:\s+(.*)$/m.exec(readFileSyncSafe(`/proc/${pid}/status`))?.[1] ?? String(pid);
    let tasks = [];
    try {
      tasks = readdirSync(`/proc/${pid}/task`);
    } catch {
      /* gone */
    }
    for (const task of tasks) {
      const [runNs] = readFileSyncSafe(`/proc/${pid}/task/${task}/schedstat`).split(' ');
      if (!runNs) continue;
      const status = readFileSyncSafe(`/proc/${pid}/task/${task}/status`);
      const switches = [/^voluntary_ctxt_switches:\s+(\d+)/m, /^nonvoluntary_ctxt_switches:\s+(\d+)/m]
        .map((pattern) => Number(pattern.exec(status)?.[1] ?? 0))
        .reduce((a, b) => a + b);
      out.set(`${pid}/${task}`, { ms: Number(runNs) / 1e6, switches, name });
    }
  }
  return out;
}

// What the threads alive at the end used since `before` (a thread that
// started meanwhile, all of its time). A thread that ended meanwhile is left
// out; summing per process instead would subtract its whole life.
function cpuDelta(before, after) {
  let ms = 0;
  let switches = 0;
  const perProcess = {};
  for (const [thread, now] of after) {
    const then = before.get(thread) ?? { ms: 0, switches: 0 };
    ms += now.ms - then.ms;
    switches += now.switches - then.switches;
    perProcess[now.name] = (perProcess[now.name] ?? 0) + (now.ms - then.ms);
  }
  return { ms, switches, perProcess };
}

function windowOf(title) {
  try {
    return execFileSync('xdotool', ['search', '--onlyvisible', '--name', title], { encoding: 'utf8' })
      .trim()
      .split('\n')[0];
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

let burstRounds = 0;
let notificationServer;

// One contender's two runs (warm-up and measured) on a profile of its own,
// removed afterwards.
async function runOnce(name, backOffice, { measure }) {
  const profile = mkdtempSync(path.join(tmpdir(), `bench-${name}-`));
  try {
    return await runOnProfile(name, profile, backOffice, { measure });
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
}

async function runOnProfile(name, profile, backOffice, { measure }) {
  const spec = contenders[name](profile);
  const childEnv = {
    ...process.env,
    HOME: profile,
    XDG_DATA_HOME: path.join(profile, 'data'),
    XDG_CACHE_HOME: path.join(profile, 'cache'),
    XDG_CONFIG_HOME: path.join(profile, 'config'),
  };
  const result = {};
  // A warm profile: one run to fill it, then the measured one.
  for (const warm of [true, false]) {
    const loaded = backOffice.next((b) => b.event === 'loaded', 60000);
    const started = performance.now();
    const child = spawn(spec.command, spec.args, { env: childEnv, stdio: ['ignore', 'ignore', 'pipe'] });
    let stderr = '';
    child.stderr.on('data', (chunk) => {
      stderr += chunk;
      if (process.env.BENCH_VERBOSE) process.stderr.write(chunk);
    });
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
        const round = burstRounds++;
        backOffice.burst(50, `k${round}`);
        await sleep(50);
        result.keyBurstMs = await keyLatency(backOffice, windowId, 'f');
        if (process.env.BENCH_BURSTS !== '0') {
          result.burst50 = await notificationBurst(backOffice, 50, `a${round}`, () => stderr, { clickEvery: 1 });
          result.burst1000 = await notificationBurst(backOffice, 1000, `b${round}`, () => stderr, { clickEvery: 50 });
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

const count = (text, pattern) => (text.match(pattern) ?? []).length;

// A burst of `size` notification messages from the back office: the time to
// the last Notify at the server, how many never reached it, how many the host
// reported failed to the shell (each is logged) although the server showed
// them, and how many of the clicked ones (every `clickEvery`-th, the last
// included) opened their ticket in the back office.
async function notificationBurst(backOffice, size, tag, stderr, { clickEvery }) {
  const failedBefore = count(stderr(), /reported as failed/g);
  const started = performance.now();
  backOffice.burst(size, tag);
  const ours = () =>
    notificationServer
      .notifyCalls()
      .map((line, index) => ({ line, serverId: index + 1 }))
      .filter((n) => n.line.includes(`"${tag} `));
  let seen = 0;
  let lastAt = started;
  const quietFor = 5000;
  await waitFor(() => {
    const now = ours().length;
    if (now !== seen) {
      seen = now;
      lastAt = performance.now();
    }
    return now >= size || performance.now() - lastAt > quietFor;
  }, 180000).catch(() => null);
  const shown = ours();
  const result = {
    size,
    shown: shown.length,
    lost: size - shown.length,
    lastNotifyMs: lastAt - started,
    reportedFailed: count(stderr(), /reported as failed/g) - failedBefore,
    clicked: 0,
    clicksDelivered: 0,
  };
  const picked = shown.filter((_, i) => i % clickEvery === clickEvery - 1 || i === shown.length - 1);
  // Each click opens a ticket page anew; the next click or burst waits for its event stream.
  for (const { line, serverId } of picked) {
    const streamOpen = backOffice.next((b) => b.event === 'stream', 30000).catch(() => null);
    const index = new RegExp(`"${tag} 新消息 (\\d+)"`).exec(line)?.[1];
    if (index === undefined) continue;
    const opened = backOffice
      .next((b) => b.event === 'ticket' && b.key === `${tag}-${index}`, 10000)
      .then(
        () => true,
        () => false,
      );
    notificationServer.invokeAction(serverId);
    result.clicked += 1;
    if (await opened) result.clicksDelivered += 1;
    await streamOpen;
  }
  return result;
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
  const names = (process.env.BENCH_CONTENDERS || 'ours,chromium,floor,floorNoCompositing').split(',');
  const backOffice = await startBenchBackOffice({ cert: CERT, key: KEY, port: PORT });
  notificationServer = await startNotificationServer();
  console.log(
    `bench: ${ROUNDS} rounds, page script ${(backOffice.scriptBytes / 1024).toFixed(0)} KB, idle window ${IDLE_SECONDS} s`,
  );
  const runs = Object.fromEntries(names.map((n) => [n, []]));
  try {
    for (let round = 0; round < ROUNDS; round++) {
      const order = round % 2 ? [...names].reverse() : names;
      for (const name of order) {
        const result = await runOnce(name, backOffice, { measure: true });
        runs[name].push(result);
        console.log(
          `round ${round + 1} ${name}: ${JSON.stringify({ startMs: Math.round(result.startMs), pss: Math.round(result.afterLoad?.pss), idleMs: Math.round(result.idle?.ms), keyIdleMs: Math.round(result.keyIdleMs), keyBurstMs: result.keyBurstMs && Math.round(result.keyBurstMs), burst50: result.burst50, burst1000: result.burst1000, idleByProcess: result.idle?.perProcess, pssByProcess: result.afterLoad?.pssByProcess, closeMs: Math.round(result.closeMs) })}`,
        );
      }
    }
  } finally {
    await backOffice.close();
    await notificationServer.stop();
  }
  const metrics = [
    ['start to back office loaded, warm profile', (r) => r.startMs, 'ms'],
    ['PSS of the process tree after load', (r) => r.afterLoad?.pss, 'MB'],
    ['RSS of the process tree after load', (r) => r.afterLoad?.rss, 'MB'],
    ['PSS after a minute idle', (r) => r.afterMinute?.pss, 'MB'],
    ['processes', (r) => r.processes, ''],
    [`idle CPU over ${IDLE_SECONDS} s`, (r) => r.idle?.ms, 'ms'],
    [`context switches over ${IDLE_SECONDS} s`, (r) => r.idle?.switches, ''],
    ["key press to the page's keydown, idle", (r) => r.keyIdleMs, 'ms'],
    ['key press during a burst of 50 notifications', (r) => r.keyBurstMs, 'ms'],
    ['close to the whole tree gone', (r) => r.closeMs, 'ms'],
  ];
  const header = [
    'metric',
    ...names,
    ...(names.includes('chromium') ? ['ours/Chromium'] : []),
    ...(names.includes('floor') ? ['ours/floor'] : []),
    ...(names.includes('floorNoCompositing') ? ['ours/floorNoCompositing'] : []),
  ];
  console.log(`\n| ${header.join(' | ')} |\n|${header.map(() => '---').join('|')}|`);
  for (const [label, pick, unit] of metrics) {
    const s = Object.fromEntries(names.map((n) => [n, summary(runs[n].map(pick))]));
    const cells = [label, ...names.map((n) => format(s[n], unit))];
    if (names.includes('chromium')) cells.push(ratio(s.ours, s.chromium));
    if (names.includes('floor')) cells.push(ratio(s.ours, s.floor));
    if (names.includes('floorNoCompositing')) cells.push(ratio(s.ours, s.floorNoCompositing));
    console.log(`| ${cells.join(' | ')} |`);
  }
  for (const size of [50, 1000]) {
    const bursts = runs.ours?.map((r) => r[`burst${size}`]).filter(Boolean) ?? [];
    if (!bursts.length) continue;
    console.log(
      `\nburst of ${size} notification messages (ours), per round: ` +
        bursts
          .map(
            (b) =>
              `last Notify after ${Math.round(b.lastNotifyMs)} ms, ${b.lost} lost, ${b.reportedFailed} reported failed, ` +
              `${b.clicksDelivered} of ${b.clicked} clicks delivered`,
          )
          .join('; '),
    );
  }
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
