// A web process that keeps dying, and one that cannot start at all.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { launchHost, certificateArgs, RELEASE_BINARY } from './support/host.mjs';
import { startBackOffice } from './support/backOffice.mjs';
import { findWindow } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const WEB_PROCESS = '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/WebKitWebProcess';

let backOffice;
before(async () => {
  backOffice = await startBackOffice();
  backOffice.page('https://admin.helmark.test/', '<!doctype html><title>back office</title>');
});
after(async () => backOffice?.close());

const frameLoads = () => backOffice.requests.filter((r) => r.host === 'admin.helmark.test' && r.path === '/').length;

function webProcesses(host) {
  try {
    return execFileSync('pgrep', ['-P', String(host.child.pid), '-f', 'WebKitWebProcess'], { encoding: 'utf8' })
      .trim().split('\n').map(Number);
  } catch {
    return [];
  }
}

const count = (text, pattern) => (text.match(pattern) ?? []).length;

test('reloads after crashes stop at three a minute; the window then offers to try again', async () => {
  const host = launchHost({ args: certificateArgs() });
  try {
    const windowId = await findWindow(undefined, host.child.pid);
    let killed = [];
    let loads = 0;
    for (let crash = 1; crash <= 4; crash++) {
      // Each time once the shell page is up and has framed the back office.
      await waitFor('the back office framed', () => frameLoads() > loads);
      loads = frameLoads();
      const victims = await waitFor('a web process', () => {
        const found = webProcesses(host).filter((pid) => !killed.includes(pid));
        return found.length ? found : undefined;
      });
      for (const pid of victims) process.kill(pid, 'SIGKILL');
      killed = killed.concat(victims);
      await waitFor(`crash ${crash} to be handled`, () =>
        count(host.stderr(), /web process terminated/g) >= crash);
    }
    const log = host.stderr();
    assert.equal(count(log, /reloading the shell page\n/g), 3, log);
    assert.match(log, /web process terminated \(reason \d\), the 4th time within 60s; not reloading until asked/);
    assert.equal(host.child.exitCode, null, 'the host keeps running');

    // The window's "try again" button has the focus: Return presses it.
    loads = frameLoads();
    execFileSync('xdotool', ['windowactivate', '--sync', windowId, 'key', '--clearmodifiers', 'Return']);
    await waitFor('the shell page and the back office again', () => frameLoads() > loads, { timeout: 20000 });
    assert.match(host.stderr(), /reloading the shell page at the agent's request/);
  } finally {
    host.child.kill('SIGTERM');
    await host.exited;
  }
});

test('a web process that cannot start ends the host with status 101', async () => {
  // A web-process program that exists but cannot be run, in a mount
  // namespace of this host alone.
  const stub = path.join(mkdtempSync(path.join(tmpdir(), 'helmark-stub-')), 'WebKitWebProcess');
  writeFileSync(stub, 'not a program\n', { mode: 0o644 });
  const host = launchHost({
    binary: 'unshare',
    args: ['-m', '--', 'sh', '-c', 'mount --bind "$1" "$2" && shift 2 && exec "$@"', 'sh', stub, WEB_PROCESS,
      RELEASE_BINARY],
  });
  const { code, stderr } = await waitFor('the host to exit', () => host.exited);
  assert.equal(code, 101, stderr);
  assert.match(stderr, /^Failed to setup app: Unable to spawn a new child process: .+$/m);
});
