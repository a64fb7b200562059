// A notification while another window has the focus under sway: the host's
// window is marked urgent in sway's tree, without taking the focus, until it
// gets the focus; while it has the focus it is not marked.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { startNotificationServer } from '../support/notificationServer.mjs';
import { waitFor } from '../support/wait.mjs';
import { startHost, startCoverWindow, swaymsg, viewOf } from './support/sway.mjs';

let server;
let host;
before(async () => {
  server = await startNotificationServer();
  host = await startHost();
});
after(async () => {
  await host?.session.close();
  await server?.stop();
});

// A message notification from the shell page, once the host has answered:
// by then the window has asked for attention, if it does.
async function notify(title) {
  const answer = await host.session.executeAsync(
    `const done = arguments[1];
    window.__HELMARK_HOST__.invoke('notification|showNativeNotification', { options: { title: arguments[0], body: '客户：你好' } })
      .then(() => done('shown'), (error) => done(String(error)));`,
    title,
  );
  assert.equal(answer, 'shown');
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 500));

test('a message while the host has the focus leaves it unmarked', async () => {
  swaymsg(`[pid=${host.pid}] focus`);
  await waitFor('the host focused', () => viewOf(host.pid)?.focused);
  await notify('聚焦时的消息');
  await settle();
  assert.equal(viewOf(host.pid).urgent, false);
});

test('a message while another window has the focus marks the host urgent until it is focused', async () => {
  const cover = await startCoverWindow(800, 600);
  try {
    await notify('不在时的消息');
    await waitFor('the host urgent', () => viewOf(host.pid)?.urgent);
    assert.ok(viewOf(cover.pid).focused, 'the other window keeps the focus');
    assert.equal(viewOf(host.pid).focused, false);

    swaymsg(`[pid=${host.pid}] focus`);
    await waitFor('the host focused', () => viewOf(host.pid)?.focused);
    await waitFor('the mark cleared', () => viewOf(host.pid)?.urgent === false);
    await notify('回来后的消息');
    await settle();
    assert.equal(viewOf(host.pid).urgent, false);
  } finally {
    await cover.stop();
  }
});
