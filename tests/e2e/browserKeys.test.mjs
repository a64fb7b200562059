// A browser's find and print keys in the framed back office: Ctrl+F finds
// text inside the frame (from the title bar too; Enter and Shift+Enter go
// through the matches; closing the bar gives the keyboard back), Ctrl+P prints
// the back office's document; a back office that handles a key itself keeps
// its own shortcut.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { certificateArgs, freshProfile, hostEnvironment, launchHost } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { findWindow, geometry, movePointer } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

let backOffice;
useFixture({ pages: {} }, (parts) => ({ backOffice } = parts));

// A back office whose whole page is one text field, so a click anywhere
// puts the keyboard there; with `handled`, it takes Ctrl+F and Ctrl+P itself.
const page = (handled) => `<!doctype html><meta charset="utf-8"><title>工单</title>
<p id="text">客户留言：needle 一号，needle 二号，needle 三号。</p>
<textarea style="position: fixed; top: 40px; left: 0; width: 100%; height: 90%"></textarea>
<script>addEventListener('load', () => fetch('/ready'));
const field = document.querySelector('textarea');
field.addEventListener('blur', () => fetch('/left'));
// Which key reached which element.
addEventListener('keydown', (e) => fetch('/key?' + e.key + '&' + document.activeElement.tagName));
// Where the match the find bar went to starts in the text.
document.addEventListener('selectionchange', () => {
  const selection = getSelection();
  if (selection.anchorNode?.parentNode?.id === 'text') fetch('/selected?' + selection.anchorOffset);
});
${
  handled
    ? `addEventListener('keydown', (e) => { if (e.ctrlKey && (e.key === 'p' || e.key === 'f')) {
        e.preventDefault(); fetch('/own-shortcut?' + e.key); } });`
    : ''
}</script>`;

const windowOf = (pid, title) => {
  try {
    return xdotool('search', '--all', '--pid', pid, '--name', title).trim().split('\n')[0];
  } catch {
    return undefined;
  }
};
const requests = (path, from = 0) => backOffice.requests.slice(from).filter((r) => r.path === path);
const ownShortcuts = (key) => backOffice.requests.filter((r) => r.path === '/own-shortcut' && r.search === `?${key}`);

async function withHost(handled, use) {
  backOffice.page('https://admin.helmark.test/', page(handled));
  const ready = backOffice.requests.filter((r) => r.path === '/ready').length;
  const host = launchHost({
    args: certificateArgs(),
    env: hostEnvironment(freshProfile(), { G_MESSAGES_DEBUG: 'helmark-find' }),
  });
  try {
    const window = geometry(await findWindow(undefined, host.child.pid));
    await waitFor('the back office', () => backOffice.requests.filter((r) => r.path === '/ready').length > ready, {
      timeout: 30000,
    });
    movePointer(window.x + window.width / 2, window.y + window.height / 2);
    xdotool('click', 1);
    await use(host);
  } finally {
    host.child.kill();
    await host.exited;
  }
}

test('Ctrl+P opens printing of the back office; a back office that prints on its own keeps the key', async () => {
  await withHost(false, async (host) => {
    xdotool('key', '--clearmodifiers', 'ctrl+p');
    const dialog = await waitFor('the print dialog', () => windowOf(host.child.pid, '^Print$'));
    xdotool('windowactivate', '--sync', dialog);
    xdotool('key', 'Escape');
    await waitFor('the print dialog closed', () => !windowOf(host.child.pid, '^Print$'));
  });
  await withHost(true, async (host) => {
    xdotool('key', '--clearmodifiers', 'ctrl+p');
    await waitFor('the shortcut of the back office', () => ownShortcuts('p').length > 0);
    assert.equal(windowOf(host.child.pid, '^Print$'), undefined);
  });
});

test('Ctrl+F finds text inside the back office frame; a back office that finds on its own keeps the key', async () => {
  await withHost(false, async (host) => {
    xdotool('key', '--clearmodifiers', 'ctrl+f');
    // The find bar takes the keyboard: the text typed goes to it, not to the back office.
    await waitFor('the find bar', () => /find bar opened/.test(host.stderr()));
    xdotool('type', '--delay', '30', 'needle');
    await waitFor('three matches in the frame', () => /find: 3 matches/.test(host.stderr()));
    xdotool('key', 'Escape');
    await waitFor('the find bar closed', () => /find bar closed/.test(host.stderr()));
  });
  await withHost(true, async (host) => {
    xdotool('key', '--clearmodifiers', 'ctrl+f');
    await waitFor('the shortcut of the back office', () => ownShortcuts('f').length > 0);
    assert.doesNotMatch(host.stderr(), /find bar opened/);
  });
});

test('Shift+Enter in the find bar goes back to the previous match', async () => {
  await withHost(false, async (host) => {
    xdotool('key', '--clearmodifiers', 'ctrl+f');
    await waitFor('the find bar', () => /find bar opened/.test(host.stderr()));
    xdotool('type', '--delay', '30', 'needle');
    await waitFor('three matches in the frame', () => /find: 3 matches/.test(host.stderr()));
    // The matches start at 5, 15 and 25 in the text.
    let mark = backOffice.requests.length;
    xdotool('key', 'Return');
    await waitFor('the second match', () => requests('/selected', mark).some((r) => r.search === '?15'));
    mark = backOffice.requests.length;
    xdotool('key', 'shift+Return');
    await waitFor('the first match again', () => requests('/selected', mark).some((r) => r.search === '?5'));
  });
});

test('closing the find bar gives the keyboard back to the field that had it', async () => {
  await withHost(false, async (host) => {
    xdotool('key', '--clearmodifiers', 'ctrl+f');
    await waitFor('the find bar', () => /find bar opened/.test(host.stderr()));
    xdotool('type', '--delay', '30', 'needle');
    await waitFor('three matches in the frame', () => /find: 3 matches/.test(host.stderr()));
    const mark = backOffice.requests.length;
    xdotool('key', 'Escape');
    await waitFor('the find bar closed', () => /find bar closed/.test(host.stderr()));
    // The keys go on to the back office's field, without a click.
    xdotool('type', '--delay', '30', 'ok');
    await waitFor('the keys in the back office field', () =>
      requests('/key', mark).some((r) => r.search === '?k&TEXTAREA'),
    );
    xdotool('key', '--clearmodifiers', 'ctrl+f');
    await waitFor('the find bar opened again', () => host.stderr().match(/find bar opened/g).length === 2);
  });
});

test('Ctrl+F with the keyboard in the title bar opens the find bar on the back office', async () => {
  await withHost(false, async (host) => {
    // Shift+Tab from the back office's only field goes to the title bar's last button.
    const mark = backOffice.requests.length;
    xdotool('key', 'shift+Tab');
    await waitFor('the keyboard out of the back office', () => requests('/left', mark).length > 0);
    xdotool('key', '--clearmodifiers', 'ctrl+f');
    await waitFor('the find bar', () => /find bar opened/.test(host.stderr()));
    xdotool('type', '--delay', '30', 'needle');
    await waitFor('three matches in the frame', () => /find: 3 matches/.test(host.stderr()));
  });
});
