// The host's page scripts in the shell page: the notification shim, link
// interception, resizing the frameless window, and the zoom shortcuts.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { useFixture } from './support/fixtures.mjs';
import { geometry } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String));

let session;
let browser;
let windowId;

useFixture(
  {
    pages: { 'https://admin.helmark.test/': '<!doctype html><title>back office</title>' },
    host: { fakeBrowser: true },
  },
  (parts) => ({ session, browser, windowId } = parts),
);

test('the notification shim: settled permission, read-only, requestPermission', async () => {
  // No notification server runs on this bus: the shim settles to denied.
  await waitFor(
    'the settled permission',
    async () => (await session.execute('return Notification.permission')) === 'denied',
  );
  const outcome = await session.executeAsync(`const done = arguments[0];
    let setError;
    try { Notification.permission = 'granted'; } catch (e) { setError = e.message; }
    Notification.requestPermission().then((answer) => done({ setError, answer, after: Notification.permission }), (e) => done({ error: String(e) }));`);
  assert.deepEqual(outcome, { setError: 'Readonly property', answer: 'denied', after: 'denied' });
});

test('link interception sends new-window links to the browser and leaves others alone', async () => {
  await session.execute(`
    const add = (id, href, target) => { const a = document.createElement('a'); a.id = id; a.href = href; a.textContent = id;
      if (target) a.target = target; a.style.cssText = 'position:fixed;left:400px;z-index:99;background:#fff;font-size:20px';
      a.style.top = (150 + document.querySelectorAll('a').length * 40) + 'px'; document.body.appendChild(a); };
    add('blank', 'https://www.helmark.test/blank?q=1', '_blank');
    add('ftp', 'ftp://files.helmark.test/a', '_blank');
    add('prevented', 'https://www.helmark.test/prevented', '_blank');
    document.getElementById('prevented').addEventListener('click', (e) => e.preventDefault());`);
  for (const id of ['#ftp', '#prevented', '#blank']) await session.click(id);
  await waitFor('the new-window link at the browser', () =>
    browser.opened().includes('https://www.helmark.test/blank?q=1'),
  );
  assert.deepEqual(browser.opened(), ['https://www.helmark.test/blank?q=1']);
  assert.equal(await session.execute('return location.href'), 'helmark://localhost/');
});

test('the frameless window resizes from its right edge', async () => {
  const start = geometry(windowId);
  const x = start.x + start.width - 2;
  const y = start.y + Math.round(start.height / 2);
  xdotool('mousemove', x, y);
  xdotool('mousedown', 1);
  let nudge = 0;
  await waitFor('the window to follow the edge', () => {
    nudge += 1;
    xdotool('mousemove', x + nudge, y);
    return geometry(windowId).width > start.width;
  });
  xdotool('mousemove', x + 60, y);
  xdotool('mouseup', 1);
  await waitFor('the wider window', () => Math.abs(geometry(windowId).width - (start.width + 60)) <= 2);
  // The page lays out the new size a little later; the next test measures it.
  await waitFor(
    'the page at the new width',
    async () => (await session.execute('return window.innerWidth')) === geometry(windowId).width,
  );
});

test('zoom shortcuts do not zoom the page, and the page gets the keys', async () => {
  const width = () => session.execute('return window.innerWidth');
  // The page fills the window once any earlier resize has reached it.
  const before = await waitFor('the page at the window width', async () => {
    const inner = await width();
    return inner === geometry(windowId).width && inner;
  });
  await session.execute(`window.__keys = [];
    const modifiers = ['Control', 'Shift', 'Alt', 'Meta'];
    addEventListener('keydown', (e) => modifiers.includes(e.key) || window.__keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key), true);`);
  const g = geometry(windowId);
  xdotool('mousemove', g.x + 700, g.y + 400);
  xdotool('key', 'ctrl+plus', 'ctrl+equal', 'ctrl+minus', 'ctrl+0', 'ctrl+KP_Add', 'ctrl+KP_Subtract');
  xdotool('keydown', 'ctrl', 'click', 4, 'click', 4, 'keyup', 'ctrl');
  // Another Ctrl key reaches the page. Input is handled in order: once the
  // later Escape has reached the page, so has everything before it.
  xdotool('key', 'ctrl+a', 'Escape');
  await waitFor('the sentinel key', () => session.execute('return window.__keys.includes("Escape")'));
  // This engine has no zoom keys of its own: the keys go to the page, and
  // nothing zooms.
  assert.deepEqual(await session.execute('return window.__keys'), [
    'ctrl++',
    'ctrl+=',
    'ctrl+-',
    'ctrl+0',
    'ctrl++',
    'ctrl+-',
    'ctrl+a',
    'Escape',
  ]);
  assert.equal(await width(), before);
  assert.equal(await session.execute('return window.devicePixelRatio'), 1);
});
