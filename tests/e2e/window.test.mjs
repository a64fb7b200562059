// The host process and its window "main", as the desktop sees them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import { freePort, freshProfile, hostEnvironment, launchHost, RELEASE_BINARY, HOST_BINARY } from './support/host.mjs';
import { isRunning } from './support/processes.mjs';
import { findWindow, geometry, property } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const SCREEN = { width: 1920, height: 1080 };

test('the window is frameless, titled, 1440x900, centred, with its icon and minimum size', async () => {
  const host = launchHost({ binary: RELEASE_BINARY });
  try {
    const id = await findWindow();
    const box = await waitFor('the window mapped at full size', () => {
      const g = geometry(id);
      return g.mapState === 'IsViewable' && g.width === 1440 ? g : undefined;
    });
    assert.equal(box.height, 900);
    assert.ok(Math.abs(box.x - (SCREEN.width - 1440) / 2) <= 1, `centred horizontally, x=${box.x}`);
    assert.ok(Math.abs(box.y - (SCREEN.height - 900) / 2) <= 1, `centred vertically, y=${box.y}`);

    assert.match(property(id, 'WM_NORMAL_HINTS'), /program specified minimum size: 1180 by 760/);
    // Motif hints: flags with decorations set (bit 2), decorations 0.
    const motif = property(id, '_MOTIF_WM_HINTS')
      .split('=')[1]
      .split(',')
      .map((v) => Number(v.trim()));
    assert.ok(motif[0] & 2, 'decorations hint present');
    assert.equal(motif[2], 0, 'no decorations');
    const icon = property(id, '_NET_WM_ICON');
    assert.match(icon, /Icon \(32 x 32\)/);

    // Resizing from outside is carried out above the minimum, and held at the
    // minimum below it.
    const resized = (width, height) => () => {
      const g = geometry(id);
      return g.width === width && g.height === height;
    };
    execFileSync('xdotool', ['windowsize', id, '1300', '800']);
    await waitFor('the window at 1300x800', resized(1300, 800));
    execFileSync('xdotool', ['windowsize', id, '800', '500']);
    await waitFor('the window held at its minimum 1180x760', resized(1180, 760));

    // Closing through the window manager ends the process with status 0.
    execFileSync('wmctrl', ['-i', '-c', id]);
    const { code, signal } = await waitFor('the host to exit', () => host.exited, { timeout: 10000 });
    assert.deepEqual({ code, signal }, { code: 0, signal: null });
  } finally {
    host.child.kill();
  }
});

test('without a display start-up fails with status 101 and the reason', async () => {
  for (const binary of [RELEASE_BINARY, HOST_BINARY]) {
    const env = { ...process.env };
    delete env.DISPLAY;
    delete env.WAYLAND_DISPLAY;
    const { code, stderr } = await launchHost({ binary, env, args: ['--ignored', 'argument'] }).exited;
    assert.equal(code, 101);
    assert.match(stderr, /^failed to run Veltrix customer service desktop app: cannot open display/m);
  }
});

test('the release flavour ignores --automation: no WebDriver session can attach', async () => {
  // The driver starts the release host with --automation; the host shows its
  // ordinary window and never offers the driver a session.
  const port = await freePort();
  const driver = spawn('WebKitWebDriver', [`--port=${port}`], {
    env: hostEnvironment(freshProfile()),
    stdio: 'ignore',
  });
  let host;
  try {
    const base = `http://127.0.0.1:${port}`;
    await waitFor('WebDriver to listen', () => fetch(`${base}/status`).then((r) => r.ok));
    const request = fetch(`${base}/session`, {
      method: 'POST',
      signal: AbortSignal.timeout(8000),
      body: JSON.stringify({
        capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: RELEASE_BINARY, args: [] } } },
      }),
    }).then(
      async (response) => ({ status: response.status, body: await response.json() }),
      (error) => ({ error }),
    );
    host = await waitFor('the release host started by the driver', () => {
      try {
        return Number(
          execFileSync('pgrep', ['-P', String(driver.pid)], { encoding: 'utf8' })
            .trim()
            .split('\n')[0],
        );
      } catch {
        return undefined;
      }
    });
    await findWindow(undefined, host);
    const outcome = await request;
    assert.ok(outcome.error || outcome.status >= 400, `no session: ${JSON.stringify(outcome.body ?? outcome.error)}`);
    assert.ok(!outcome.body?.value?.sessionId, 'no session id');
    // The host did not fail: it runs on as an ordinary window.
    process.kill(host, 0);
    await findWindow(undefined, host);
  } finally {
    // Only the processes this test started.
    if (host) {
      try {
        process.kill(host, 'SIGKILL');
      } catch {
        /* already gone */
      }
    }
    driver.kill();
    await new Promise((resolve) => (driver.exitCode !== null ? resolve() : driver.on('exit', resolve)));
    if (host) {
      await waitFor('the release host to be gone', () => !isRunning(host));
    }
  }
});
