// Host commands from the shell page, and what framed content cannot do.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useFixture } from './support/fixtures.mjs';
import { netWmState, geometry } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

let backOffice;
let session;
let browser;
let windowId;

const invoke = (command, args) =>
  session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__HELMARK_HOST__.invoke(arguments[0], arguments[1]).then(
       (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
    command,
    args,
  );

useFixture(
  {
    pages: { 'https://admin.helmark.test/': '<!doctype html><title>back office</title>' },
    host: { fakeBrowser: true },
  },
  (parts) => ({ backOffice, session, browser, windowId } = parts),
);

test('window commands from the shell page take effect', async () => {
  assert.deepEqual(await invoke('window|toggleWindowMaximized', { label: 'main' }), { ok: true, value: null });
  await waitFor('maximised', () => netWmState(windowId).includes('_NET_WM_STATE_MAXIMIZED_VERT'));
  await invoke('window|toggleWindowMaximized', { label: 'main' });
  await waitFor('restored', () => !netWmState(windowId).includes('_NET_WM_STATE_MAXIMIZED_VERT'));

  assert.deepEqual(await invoke('window|minimizeWindow', { label: 'main' }), { ok: true, value: null });
  await waitFor('minimised', () => netWmState(windowId).includes('_NET_WM_STATE_HIDDEN'));
  for (const command of ['window|showWindow', 'window|unminimizeWindow', 'window|focusWindow']) {
    assert.equal((await invoke(command, { label: 'main' })).ok, true, command);
  }
  await waitFor(
    'shown again',
    () => !netWmState(windowId).includes('_NET_WM_STATE_HIDDEN') && geometry(windowId).mapState === 'IsViewable',
  );
});

test('refusals carry the exact texts', async () => {
  const cases = [
    ['window|setTitle', { label: 'main' }, 'Command window|setTitle not allowed by ACL'],
    [
      'notification|listenNotificationActions',
      { event: 'actionPerformed', handler: 1 },
      'Command notification|listenNotificationActions not allowed by ACL',
    ],
    [
      'notification|removeNotificationListener',
      { event: 'actionPerformed', channelId: 1 },
      'Command notification|removeNotificationListener not allowed by ACL',
    ],
    ['notification|listChannels', {}, 'Command notification|listChannels not found'],
    ['window|isMaximized', {}, 'Command window|isMaximized not found'],
    ['minimizeWindow', {}, 'Command minimizeWindow not found'],
    [
      'opener|openExternalUrl',
      { url: 'ftp://files.helmark.test/a' },
      'Not allowed to open url ftp://files.helmark.test/a',
    ],
    ['opener|openExternalUrl', { url: 'file:///etc/passwd' }, 'Not allowed to open url file:///etc/passwd'],
    ['opener|openExternalUrl', { url: 'javascript:alert(1)' }, 'Not allowed to open url javascript:alert(1)'],
  ];
  for (const [command, args, error] of cases) {
    assert.deepEqual(await invoke(command, args), { ok: false, error }, command);
  }
});

test('openExternalUrl hands https and mailto addresses to the default handler', async () => {
  for (const url of ['https://www.helmark.test/?from=desktop', 'mailto:agent@helmark.test']) {
    assert.deepEqual(await invoke('opener|openExternalUrl', { url }), { ok: true, value: null });
  }
  await waitFor('both addresses at the browser', () => browser.opened().length >= 2);
  assert.deepEqual(browser.opened().slice(0, 2), [
    'https://www.helmark.test/?from=desktop',
    'mailto:agent@helmark.test',
  ]);
});

test('a hostile framed page gets no command carried out and cannot move the shell', async () => {
  const marker = 'mailto:hostile@other.test';
  backOffice.page(
    'https://admin.helmark.test/hostile',
    `<!doctype html><script>
    const tried = [];
    const attempt = (name, run) => { try { run(); tried.push(name + ':ran'); } catch (e) { tried.push(name + ':' + e.name); } };
    const message = JSON.stringify({ command: 'opener|openExternalUrl', args: { url: '${marker}' } });
    const request = JSON.stringify({ id: 1, command: 'opener|openExternalUrl', args: { url: '${marker}' } });
    attempt('own handlers', () => window.webkit.messageHandlers.helmarkHost.postMessage(message));
    attempt('own client', () => window.__HELMARK_HOST__.invoke('window|closeWindow', {}));
    attempt('own event', () => document.dispatchEvent(new CustomEvent('helmark-host-request', { detail: request })));
    attempt('parent client', () => parent.__HELMARK_HOST__.invoke('window|closeWindow', {}));
    attempt('parent event', () => parent.document.dispatchEvent(new CustomEvent('helmark-host-request', { detail: request })));
    attempt('top handlers', () => top.webkit.messageHandlers.helmarkHost.postMessage(message));
    attempt('parent message', () => parent.postMessage(request, '*'));
    attempt('top navigation', () => { top.location = 'https://other.test/away'; });
    attempt('window.open', () => window.open('${marker}'));
    new Image().src = '/hostile-done?' + encodeURIComponent(tried.join(','));
  </script>`,
  );
  await session.execute(`const frame = document.createElement('iframe');
    frame.src = 'https://admin.helmark.test/hostile'; document.body.appendChild(frame);`);
  await waitFor('the hostile page to finish', () => backOffice.requested('https://admin.helmark.test/hostile-done'));
  // A command the bridge would carry out answers in milliseconds; one round trip
  // through the real bridge afterwards shows the host has handled its queue.
  assert.equal((await invoke('window|showWindow', { label: 'main' })).ok, true);
  assert.ok(!browser.opened().includes(marker), 'no address opened for the hostile page');
  assert.equal(await session.execute('return location.href'), 'helmark://localhost/');
  assert.equal(geometry(windowId).mapState, 'IsViewable');
});

test('new windows from framed content are refused; web addresses go to the browser', async () => {
  backOffice.page(
    'https://admin.helmark.test/opener',
    `<!doctype html>
    <a id="blank" href="https://www.helmark.test/from-link" target="_blank">link</a>
    <button id="scripted" onclick="window.open('https://www.helmark.test/from-script')">open</button>`,
  );
  await session.execute(`const frame = document.createElement('iframe');
    frame.style.cssText = 'position:fixed;inset:0;width:100%;height:100%;z-index:99;background:#fff';
    frame.src = 'https://admin.helmark.test/opener'; document.body.appendChild(frame);`);
  await waitFor('the opener page', () => backOffice.requested('https://admin.helmark.test/opener'));
  const frames = await session.execute('return document.querySelectorAll("iframe").length');
  await session.switchToFrame(frames - 1);
  await waitFor('the link', () => session.execute('return !!document.getElementById("scripted")'));
  await session.click('#scripted');
  await session.click('#blank');
  await session.switchToFrame(null);
  await waitFor('both addresses at the browser', () =>
    ['https://www.helmark.test/from-script', 'https://www.helmark.test/from-link'].every((a) =>
      browser.opened().includes(a),
    ),
  );
  assert.equal(await session.execute('return location.href'), 'helmark://localhost/');
  assert.equal(browser.opened().filter((a) => a.endsWith('/from-link')).length, 1, 'opened once');
  await session.execute('document.querySelectorAll("iframe")[arguments[0] - 1].remove()', frames);
});
