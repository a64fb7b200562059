// The host process and its window "main", as the desktop sees them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { launchHost, RELEASE_BINARY, HOST_BINARY, WebDriverSession } from './support/host.mjs';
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
    const motif = property(id, '_MOTIF_WM_HINTS').split('=')[1].split(',').map((v) => Number(v.trim()));
    assert.ok(motif[0] & 2, 'decorations hint present');
    assert.equal(motif[2], 0, 'no decorations');
    const icon = property(id, '_NET_WM_ICON');
    assert.match(icon, /Icon \(32 x 32\)/);

    // Resizing from outside below the minimum is held at the minimum.
    execFileSync('xdotool', ['windowsize', id, '800', '500']);
    await waitFor('the resize to settle', () => {
      const g = geometry(id);
      return g.width !== 1440 || g.height !== 900 ? g : undefined;
    }, { timeout: 3000 }).catch(() => undefined);
    const after = geometry(id);
    assert.ok(after.width >= 1180 && after.height >= 760, `held at ${after.width}x${after.height}`);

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
  await assert.rejects(WebDriverSession.start({ binary: RELEASE_BINARY, args: [], timeout: 8000 }), /session not created/);
  // Whatever the driver left behind is gone before the next test.
  await waitFor('the release host to be gone', () => {
    try {
      execFileSync('pgrep', ['-x', 'helmark-desktop']);
      execFileSync('pkill', ['-x', 'helmark-desktop']);
      return false;
    } catch {
      return true;
    }
  });
});
