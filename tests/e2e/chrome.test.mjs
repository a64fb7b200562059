// The shell's chrome on the real host: drag regions, window buttons, and one
// pause round trip with the test back office.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { launchHost, certificateArgs } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { findWindow, geometry, netWmState, screenPoint } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String));
const maximised = (id) => netWmState(id).includes('_NET_WM_STATE_MAXIMIZED_VERT');

const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title><script>
  const status = { staffId: 'agent-7', status: 'online', servicePaused: false, isActive: true, imConnected: true };
  addEventListener('message', (event) => {
    if (event.source !== parent || event.data?.type !== 'HELMARK_DESKTOP_SERVICE_TOGGLE') return;
    new Image().src = '/toggle-request?' + encodeURIComponent(JSON.stringify({ origin: event.origin, data: event.data }));
    status.servicePaused = event.data.payload.servicePaused;
    parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_TOGGLE_RESULT',
      payload: { ok: true, status: 'online', servicePaused: status.servicePaused } }, '*');
  });
  parent.postMessage({ type: 'HELMARK_DESKTOP_SERVICE_STATUS', payload: status }, '*');
</script>`;

let backOffice;
useFixture({ pages: { 'https://admin.helmark.test/': BACK_OFFICE } }, (parts) => ({ backOffice } = parts));

describe('in one window', () => {
  let session;
  let windowId;
  useFixture(
    {
      host: true,
      ready: ({ session }) =>
        waitFor('the chrome', () => session.execute('return !!document.querySelector(".titlebar-drag-space")')),
    },
    (parts) => ({ session, windowId } = parts),
  );

  test('a double click in any drag region toggles maximise exactly once', async () => {
    // The drag space and the brand mark are the shell's; the brand text block is the host script's.
    for (const selector of ['.titlebar-drag-space', '.brand-copy', '.brand-copy strong', '.brand-mark']) {
      const wasMaximised = maximised(windowId);
      const point = await screenPoint(session, windowId, selector);
      xdotool('mousemove', point.x, point.y);
      xdotool('click', '--repeat', 2, '--delay', 80, 1);
      await waitFor(`${selector}: one toggle`, () => maximised(windowId) !== wasMaximised);
      // Both handlers answering would toggle a second time; a restore-and-back
      // round trip through the real bridge shows the first toggle was the only one.
      await session.executeAsync(`const done = arguments[0];
        window.__HELMARK_HOST__.invoke('window|showWindow', { label: 'main' }).then(done, done);`);
      assert.equal(maximised(windowId), !wasMaximised, selector);
    }
    if (maximised(windowId)) {
      await session.executeAsync(`const done = arguments[0];
        window.__HELMARK_HOST__.invoke('window|toggleWindowMaximized', { label: 'main' }).then(done, done);`);
      await waitFor('restored', () => !maximised(windowId));
    }
  });

  test('pressing and moving in the drag space moves the window', async () => {
    const start = await waitFor('a settled window', () => {
      const g = geometry(windowId);
      return g.width === 1440 && g;
    });
    const point = await screenPoint(session, windowId, '.titlebar-drag-space');
    xdotool('mousemove', point.x, point.y);
    xdotool('mousedown', 1);
    // Requests pass the bridge in order: once this one is answered, the drag
    // that the press asked for has started.
    await session.executeAsync(`const done = arguments[0];
      window.__HELMARK_HOST__.invoke('window|showWindow', { label: 'main' }).then(done, done);`);
    // The window manager takes the pointer once it has the request: nudge the
    // pointer until the window follows, then move on and let go.
    let nudge = 0;
    await waitFor('the window to follow the pointer', () => {
      nudge += 1;
      xdotool('mousemove', point.x - nudge, point.y + nudge);
      const g = geometry(windowId);
      return g.x !== start.x || g.y !== start.y;
    });
    xdotool('mousemove', point.x - 80, point.y + 50);
    xdotool('mouseup', 1);
    const moved = await waitFor('the window to settle', () => {
      const g = geometry(windowId);
      return Math.abs(g.x - (start.x - 80)) <= 2 && Math.abs(g.y - (start.y + 50)) <= 2 && g;
    });
    assert.ok(moved, `moved from ${start.x},${start.y}`);
  });

  test('pause through the popover: status shown, request answered, result shown', async () => {
    const label = () => session.execute('return document.querySelector(".service-status-menu > button").textContent');
    await waitFor('the online status', async () => (await label()) === '在线接待');
    await session.click('.service-status-menu > button');
    await waitFor('the popover', () => session.execute('return !!document.querySelector(".service-popover > button")'));
    await session.click('.service-popover > button');
    const request = await waitFor('the request at the back office', () =>
      backOffice.requests.find((r) => r.path === '/toggle-request'),
    );
    assert.deepEqual(JSON.parse(decodeURIComponent(request.search.slice(1))), {
      origin: 'helmark://localhost',
      data: { type: 'HELMARK_DESKTOP_SERVICE_TOGGLE', payload: { servicePaused: true } },
    });
    await waitFor('the paused status', async () => (await label()) === '暂停接待');
  });
});

test('the close button ends the process with status 0', async () => {
  const requestsBefore = backOffice.requests.length;
  const host = launchHost({ args: certificateArgs() });
  try {
    const id = await findWindow(undefined, host.child.pid);
    const g = await waitFor('the window at full size', () => {
      const box = geometry(id);
      return box.width === 1440 && box.mapState === 'IsViewable' && box;
    });
    // The shell page is up once it has put the back office into its frame.
    await waitFor('the back office in the frame', () => backOffice.requests.length > requestsBefore);
    // The close button: 34 px square at the right end of the 58 px title bar, 10 px from the edge.
    xdotool('mousemove', g.x + g.width - 10 - 17, g.y + 29);
    xdotool('click', 1);
    const { code, signal } = await waitFor('the host to exit', () => host.exited, { timeout: 10000 });
    assert.deepEqual({ code, signal }, { code: 0, signal: null });
  } finally {
    host.child.kill();
  }
});
