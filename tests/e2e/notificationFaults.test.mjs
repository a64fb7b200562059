// The notification service when its surroundings fail: the session bus goes
// away and comes back, the notification server hangs and resumes. The back
// office posts a notification message every half second throughout.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdtempSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchHost, certificateArgs, freshProfile, hostEnvironment } from './support/host.mjs';
import { startBackOffice } from './support/backOffice.mjs';
import { startNotificationServer } from './support/notificationServer.mjs';
import { waitFor } from './support/wait.mjs';

// A bus of this file's own, at a fixed address, so that it can be ended and a
// new one started in its place. The host and the notification servers use it.
const BUS_CONFIG = new URL('../../scripts/private-session-bus.conf', import.meta.url).pathname;
const ADDRESS = `unix:path=${path.join(mkdtempSync(path.join(tmpdir(), 'helmark-bus-')), 'bus')}`;
process.env.DBUS_SESSION_BUS_ADDRESS = ADDRESS;

async function startBus() {
  const daemon = spawn(
    'dbus-daemon',
    [`--config-file=${BUS_CONFIG}`, '--nofork', `--address=${ADDRESS}`, '--print-address=1'],
    {
      stdio: ['ignore', 'pipe', 'ignore'],
    },
  );
  await new Promise((resolve, reject) => {
    daemon.stdout.once('data', resolve);
    daemon.once('exit', () => reject(new Error('dbus-daemon did not start')));
  });
  const ended = () => daemon.exitCode !== null || daemon.signalCode !== null;
  return {
    async stop() {
      if (!ended()) daemon.kill('SIGTERM');
      await new Promise((resolve) => (ended() ? resolve() : daemon.on('exit', resolve)));
    },
  };
}

const TRAFFIC = `<!doctype html><meta charset="utf-8"><title>back office</title><script>
  let n = 0;
  setInterval(() => parent.postMessage({ type: 'HELMARK_DESKTOP_NOTIFICATION',
    payload: { title: 'message ' + (++n), body: 'b' } }, '*'), 500);
</script>`;

let backOffice;
let bus;
let server;
let host;

before(async () => {
  backOffice = await startBackOffice();
  backOffice.page('https://admin.helmark.test/', TRAFFIC);
  bus = await startBus();
  server = await startNotificationServer();
  host = launchHost({ args: certificateArgs(), env: hostEnvironment(freshProfile()) });
  await waitFor('the first notification', () => server.notifyCalls().length > 0, { timeout: 30000 });
});

after(async () => {
  host?.child.kill('SIGTERM');
  await host?.exited;
  await server?.stop();
  await bus?.stop();
  await backOffice?.close();
});

const count = (pattern) => (host.stderr().match(pattern) ?? []).length;

test('the host outlives its session bus, and notifications are shown again on the next bus', async () => {
  await server.stop();
  await bus.stop();
  await waitFor('the host to notice', () => count(/^session bus connection closed; notifications unavailable/gm) > 0);

  bus = await startBus();
  server = await startNotificationServer();
  await waitFor('notifications on the new bus', () => server.notifyCalls().length > 0, { timeout: 30000 });
  assert.equal(host.child.exitCode, null, 'the host keeps running');
  assert.equal(host.child.signalCode, null, 'the host keeps running');
  assert.equal(backOffice.requests.filter((r) => r.path === '/').length, 1, 'the back office was not reloaded');
});

test('notifications that the server shows after the call bound stay up', async () => {
  await waitFor('a notification shown in time', () => server.notifyCalls().length > 0);
  process.kill(server.pid, 'SIGSTOP');
  try {
    await waitFor(
      'a notification to time out',
      () => count(/^notification not shown within 3000 ms; reported as failed$/gm) > 0,
    );
  } finally {
    process.kill(server.pid, 'SIGCONT');
  }
  const kept = /^notification (\d+) was shown after the page had been told it failed; kept up$/gm;
  await waitFor('the late notifications kept', () => count(kept) > 0);
  assert.ok(count(kept) <= count(/^notification not shown within/gm), host.stderr());
  for (const [, id] of host.stderr().matchAll(kept))
    assert.ok(Number(id) <= server.notifyCalls().length, `${id} shown`);
  assert.deepEqual(server.closeCalls(), [], 'none withdrawn');
});

test('notifications posted while the server is gone are shown when it returns', async () => {
  const title = (line) => Number(line.match(/"message (\d+)"/)?.[1] ?? 0);
  await waitFor('a notification shown', () => server.notifyCalls().length > 0);
  const lastShown = Math.max(...server.notifyCalls().map(title));
  const keptLine = /^notifications could not be shown; kept to show when a server answers again$/gm;
  const keptBefore = count(keptLine);
  await server.stop();
  await waitFor('a notification kept', () => count(keptLine) > keptBefore);
  server = await startNotificationServer();
  await waitFor(
    'the notification posted after the last one shown',
    () => server.notifyCalls().some((line) => title(line) === lastShown + 1),
    { timeout: 30000 },
  );
});

test('the host makes one notification service, and withdraws its notifications at exit', async () => {
  await waitFor('a notification shown', () => server.notifyCalls().length > 0, { timeout: 30000 });
  host.child.kill('SIGTERM');
  await host.exited;
  // Every notification the host saw shown and the server did not close is withdrawn; the
  // last Notify may still have been on its way back when the host ended.
  const shown = server.notifyCalls().length;
  const closed = new Set(server.closeCalls().map((line) => Number(line.match(/CloseNotification (\d+)$/)[1])));
  for (let id = 1; id < shown; id++) assert.ok(closed.has(id), `${id} withdrawn`);
  const made = await waitFor('the report at exit', () =>
    host.stderr().match(/^test hooks: (\d+) notification services made$/m),
  );
  assert.equal(made[1], '1');
});
