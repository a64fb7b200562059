// A notification while the agent is in another window: the host window asks
// for attention (the urgency hint, which openbox shows as demands-attention)
// until it gets the focus; while it has the focus it asks nothing.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { useFixture } from './support/fixtures.mjs';
import { netWmState, property } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

useFixture({ pages: { 'https://admin.helmark.test/': '<!doctype html><meta charset="utf-8"><title>后台</title>' } });

const activeWindow = () =>
  Number.parseInt(execFileSync('xprop', ['-root', '_NET_ACTIVE_WINDOW'], { encoding: 'utf8' }).split('#')[1], 16);

// Focuses a window and waits until the window manager says it has the focus.
async function focus(windowId) {
  execFileSync('xdotool', ['windowactivate', windowId]);
  await waitFor(`window ${windowId} focused`, () => activeWindow() === Number(windowId));
}

// What the window says and what the window manager makes of it.
const urgencyHint = (windowId) => property(windowId, 'WM_HINTS').includes('urgency hint bit is set');
const demandsAttention = (windowId) => netWmState(windowId).includes('_NET_WM_STATE_DEMANDS_ATTENTION');

// A message notification from the shell page, once the host has answered:
// by then the server shows it and the window has asked for attention, if it does.
async function notify(session, title) {
  const answer = await session.executeAsync(
    `const done = arguments[1];
    window.__HELMARK_HOST__.invoke('notification|showNativeNotification', { options: { title: arguments[0], body: '客户：你好' } })
      .then(() => done('shown'), (error) => done(String(error)));`,
    title,
  );
  assert.equal(answer, 'shown');
}

// A window of another program, which takes the focus from the host's.
async function startOtherWindow() {
  const title = 'helmark-other-window';
  const child = spawn('xmessage', ['-title', title, '-geometry', '400x200+50+50', '另一个窗口'], { stdio: 'ignore' });
  const exited = new Promise((resolve) => child.on('exit', resolve));
  try {
    const windowId = await waitFor('the other window', () => {
      try {
        return execFileSync('xdotool', ['search', '--onlyvisible', '--name', `^${title}$`], { encoding: 'utf8' })
          .trim()
          .split('\n')[0];
      } catch {
        return undefined;
      }
    });
    await focus(windowId);
    return {
      windowId,
      async stop() {
        child.kill();
        await exited;
      },
    };
  } catch (error) {
    child.kill();
    throw error;
  }
}

describe('with a notification server', () => {
  let server;
  let session;
  let windowId;
  useFixture({ notifications: true, host: true }, (parts) => ({ server, session, windowId } = parts));

  let other;
  before(async () => {
    other = await startOtherWindow();
  });
  after(async () => {
    await other?.stop();
  });

  test('a message while the host window has the focus asks for no attention', async () => {
    await focus(windowId);
    await notify(session, '聚焦时的消息');
    await waitFor('the Notify call', () => server.notifyCalls().some((call) => call.includes('聚焦时的消息')));
    // Whatever the host would set reaches the X server before this round trip.
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(urgencyHint(windowId), false, property(windowId, 'WM_HINTS'));
    assert.equal(demandsAttention(windowId), false, netWmState(windowId));
  });

  test('a message while another window has the focus marks the window until it gets the focus', async () => {
    await focus(other.windowId);
    await notify(session, '不在时的消息');
    await waitFor('the urgency hint', () => urgencyHint(windowId));
    await waitFor('demands attention, as openbox shows it', () => demandsAttention(windowId));
    assert.equal(activeWindow(), Number(other.windowId), 'the host took no focus');

    // A second message while marked changes nothing.
    await notify(session, '第二条消息');
    assert.ok(urgencyHint(windowId));
    assert.equal(activeWindow(), Number(other.windowId), 'the host took no focus');

    await focus(windowId);
    await waitFor('the urgency hint cleared', () => !urgencyHint(windowId));
    await waitFor('no longer demanding attention', () => !demandsAttention(windowId));

    // Focused, the next message asks for nothing; elsewhere again, the next one does.
    await notify(session, '回来后的消息');
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(urgencyHint(windowId), false);
    await focus(other.windowId);
    await notify(session, '又离开后的消息');
    await waitFor('the urgency hint again', () => urgencyHint(windowId));
    await focus(windowId);
    await waitFor('the urgency hint cleared again', () => !urgencyHint(windowId));
  });
});
