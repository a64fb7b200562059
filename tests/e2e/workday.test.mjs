// A working day in the framed back office on the real host: the zoom keys
// reach it and nothing zooms, the context menu offers editing and spelling but no
// navigation, voice calls ask the agent, quick clicks on drag regions log
// nothing, and the window on a scaled screen.
import { test, describe } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, readFileSync } from 'node:fs';
import path from 'node:path';
import { WebDriverSession, certificateArgs, freshProfile, launchHost } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { findWindow, geometry, screenPoint } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<body style="margin:0;padding:20px;font:16px sans-serif;height:2000px">
<div id="editor" contenteditable="true" spellcheck="true" style="width:400px;height:60px;border:1px solid">Ths <span id="misspelt">speling</span> is wrong</div>
<p id="plain">纯文本区域</p>
<script>
  window.seen = { keys: [] };
  addEventListener('keydown', (e) => ['Control', 'Shift', 'Alt', 'Meta'].includes(e.key) || seen.keys.push((e.ctrlKey ? 'ctrl+' : '') + e.key), true);
</script>`;

let backOffice;
useFixture({ pages: { 'https://admin.helmark.test/': BACK_OFFICE } }, (parts) => ({ backOffice } = parts));

describe('in one window', () => {
  let session;
  let windowId;
  const menuLog = path.join(freshProfile(), 'context-menus.log');
  const menus = () => (existsSync(menuLog) ? readFileSync(menuLog, 'utf8').split('\n').filter(Boolean) : []);

  useFixture(
    {
      host: { args: [...certificateArgs(), '--mock-capture-devices', `--context-menu-log=${menuLog}`] },
      ready: ({ session }) =>
        waitFor('the back office', async () => {
          await session.switchToFrame(0);
          try {
            return await session.execute('return document.readyState === "complete" && !!window.seen');
          } finally {
            await session.switchToFrame(null);
          }
        }),
    },
    (parts) => ({ session, windowId } = parts),
  );

  async function inFrame(script, ...args) {
    await session.switchToFrame(0);
    try {
      return await session.execute(script, ...args);
    } finally {
      await session.switchToFrame(null);
    }
  }

  test('zoom keys reach the back office, and neither they nor Ctrl with the wheel zoom anything', async () => {
    const shellWidth = await session.execute('return window.innerWidth');
    const frameWidth = await inFrame('return window.innerWidth');
    const point = await screenPoint(session, windowId, '#plain', { frame: 0 });
    xdotool('mousemove', point.x, point.y, 'click', 1);
    xdotool('key', 'ctrl+equal', 'ctrl+plus', 'ctrl+minus', 'ctrl+0');
    xdotool('keydown', 'ctrl', 'click', 4, 'click', 5, 'keyup', 'ctrl');
    xdotool('key', 'Escape');
    await waitFor('the sentinel key in the back office', () => inFrame('return seen.keys.includes("Escape")'));
    const seen = await inFrame('return seen');
    assert.deepEqual(
      seen.keys.filter((k) => k.startsWith('ctrl+')),
      ['ctrl+=', 'ctrl++', 'ctrl+-', 'ctrl+0'],
    );
    assert.equal(await session.execute('return window.innerWidth'), shellWidth);
    assert.equal(await inFrame('return window.innerWidth'), frameWidth);
    assert.equal(await inFrame('return window.devicePixelRatio'), 1);
  });

  test('the context menu: spelling suggestions on a misspelt word, nothing that navigates, none on the title bar', async () => {
    const before = menus().length;
    await inFrame('document.getElementById("editor").focus()');
    const word = await screenPoint(session, windowId, '#misspelt', { frame: 0 });
    xdotool('mousemove', word.x, word.y, 'click', 3);
    const shown = await waitFor('the menu on the word', () => menus()[before]);
    xdotool('key', 'Escape');
    assert.match(shown, /spelling-guess/);
    assert.match(shown, /paste/);
    for (const navigation of ['go-back', 'go-forward', 'stop', 'reload', 'open-link', 'download', 'inspect']) {
      assert.ok(!shown.includes(navigation), `${navigation} in: ${shown}`);
    }
    const bar = await screenPoint(session, windowId, '.titlebar-drag-space');
    xdotool('mousemove', bar.x, bar.y, 'click', 3);
    assert.equal(await waitFor('the menu on the title bar', () => menus()[before + 1]), '(none)');
    const plain = await screenPoint(session, windowId, '#plain', { frame: 0 });
    xdotool('mousemove', plain.x, plain.y, 'click', 3);
    assert.equal(await waitFor('the menu on plain text', () => menus()[before + 2]), '(none)');
  });

  test('spell-checking is turned off for text that would stall the checker, and kept for ordinary text', async () => {
    // Customer text as it comes: a pasted token (one unbroken run), a flood
    // of words, and ordinary text; each field is clicked into and typed in.
    await inFrame(`
      for (const [id, text] of [['token', 'q'.repeat(400)], ['flood', 'wrods '.repeat(5000)], ['reply', 'Ths reply']]) {
        const element = document.createElement('div');
        element.id = id;
        element.contentEditable = 'true';
        element.style.cssText = 'width:400px;height:30px;overflow:hidden;border:1px solid';
        element.textContent = text;
        document.body.prepend(element);
      }
    `);
    const spellcheck = () =>
      inFrame(`return ['token', 'flood', 'reply'].map((id) => document.getElementById(id).spellcheck)`);
    assert.deepEqual(await spellcheck(), [true, true, true]);
    for (const id of ['token', 'flood', 'reply']) {
      const field = await screenPoint(session, windowId, `#${id}`, { frame: 0 });
      xdotool('mousemove', field.x, field.y, 'click', 1);
      xdotool('type', '--delay', '20', 'xy z');
      await waitFor(`the text typed into ${id}`, () =>
        inFrame(`return document.getElementById('${id}').textContent.includes('xy z')`),
      );
    }
    assert.deepEqual(await spellcheck(), [false, false, true]);
    // Once the token is gone, the field checks spelling again.
    await inFrame(`document.getElementById('token').textContent = 'short'`);
    const token = await screenPoint(session, windowId, '#token', { frame: 0 });
    xdotool('mousemove', token.x, token.y, 'click', 1);
    await waitFor('spell-checking back on the emptied field', async () => (await spellcheck())[0] === true);
    await inFrame(`for (const id of ['token', 'flood', 'reply']) document.getElementById(id).remove()`);
  });

  test('a quick click on a drag region logs nothing', async () => {
    await session.execute(`window.loggedErrors = [];
      const original = console.error;
      console.error = (...parts) => { loggedErrors.push(parts.map(String).join(' ')); original(...parts); };`);
    for (const selector of ['.brand-copy', '.brand-mark']) {
      const point = await screenPoint(session, windowId, selector);
      xdotool('mousemove', point.x, point.y, 'click', 1);
    }
    // Requests pass the bridge in order: once this one is answered, so are the drags.
    await session.executeAsync(`const done = arguments[0];
      window.__HELMARK_HOST__.invoke('window|showWindow', { label: 'main' }).then(done, done);`);
    assert.deepEqual(await session.execute('return loggedErrors'), []);
    const dragged = await session.executeAsync(`const done = arguments[0];
      window.__HELMARK_HOST__.invoke('window|startWindowDrag', {}).then(() => done('dragged'), (e) => done(String(e)));`);
    assert.match(dragged, /no mouse button is held/, 'a drag with no press at all still fails');
  });
});

// Under WebDriver the engine answers device requests itself, so this one runs
// the host as a plain process and the page reports to the test back office.
test('a microphone request asks the agent once; a foreign nested frame is denied without asking', async () => {
  const reports = () =>
    backOffice.requests.filter((r) => r.path === '/media-report').map((r) => decodeURIComponent(r.search.slice(1)));
  backOffice.page(
    'https://admin.helmark.test/',
    `<!doctype html><meta charset="utf-8"><script>
    const report = (what) => { new Image().src = '/media-report?' + encodeURIComponent(what); };
    navigator.mediaDevices.getUserMedia({ audio: true })
      .then((s) => { report('first:granted:' + s.getAudioTracks().length); return navigator.mediaDevices.getUserMedia({ audio: true }); })
      .then((s) => report('second:granted:' + s.getAudioTracks().length), (e) => report('error:' + e.name));
  </script><iframe src="https://evil.other.test/media-probe"></iframe>`,
  );
  backOffice.page(
    'https://evil.other.test/media-probe',
    `<!doctype html><script>
    const report = (what) => { new Image().src = 'https://admin.helmark.test/media-report?' + encodeURIComponent(what); };
    navigator.mediaDevices.getUserMedia({ audio: true }).then(() => report('foreign:granted'), (e) => report('foreign:denied:' + e.name));
  </script>`,
  );
  const host = launchHost({ args: [...certificateArgs(), '--mock-capture-devices'] });
  try {
    const prompt = () => {
      try {
        return xdotool('search', '--onlyvisible', '--name', '^设备权限$').trim().split('\n')[0];
      } catch {
        return undefined;
      }
    };
    const dialog = await waitFor(
      'the permission prompt',
      () => {
        if (reports().some((r) => !r.startsWith('foreign:'))) throw new Error(`settled without a prompt: ${reports()}`);
        return prompt();
      },
      { timeout: 30000 },
    );
    await waitFor('the foreign frame denied', () => reports().find((r) => r.startsWith('foreign:')));
    assert.deepEqual(
      reports().filter((r) => r.startsWith('foreign:')),
      ['foreign:denied:NotAllowedError'],
    );
    xdotool('windowactivate', '--sync', dialog);
    xdotool('key', '--clearmodifiers', 'alt+a');
    // The answer holds for the rest of the run: the second request needs no prompt.
    await waitFor('both requests granted', () => reports().includes('second:granted:1'));
    assert.ok(reports().includes('first:granted:1'), String(reports()));
    assert.equal(prompt(), undefined, 'no prompt left open');
  } finally {
    backOffice.page('https://admin.helmark.test/', BACK_OFFICE);
    host.child.kill('SIGTERM');
    await host.exited;
  }
});

test('the device prompt names the document in the shell frame, not an address a nested frame only went for', async () => {
  // A foreign widget inside the back office navigates itself to another
  // company host that answers 204: nothing commits there.
  backOffice.page('https://www.helmark.test/no-content', (request, response) => {
    response.writeHead(204);
    response.end();
  });
  backOffice.page(
    'https://evil.other.test/widget',
    `<!doctype html><script>location.href = 'https://www.helmark.test/no-content';</script>`,
  );
  // The back office asks for the microphone once the test says go.
  backOffice.page('https://admin.helmark.test/go', 'no');
  backOffice.page(
    'https://admin.helmark.test/',
    `<!doctype html><meta charset="utf-8"><iframe src="https://evil.other.test/widget"></iframe><script>
    const poll = setInterval(async () => {
      if ((await (await fetch('/go')).text()) !== 'yes') return;
      clearInterval(poll);
      navigator.mediaDevices.getUserMedia({ audio: true });
    }, 100);
  </script>`,
  );
  const host = launchHost({ args: [...certificateArgs(), '--mock-capture-devices'] });
  try {
    await waitFor('the widget navigation', () => backOffice.requests.some((r) => r.path === '/no-content'), {
      timeout: 30000,
    });
    backOffice.page('https://admin.helmark.test/go', 'yes');
    await waitFor('the device prompt in the log', () => /device request put to the agent/.test(host.stderr()), {
      timeout: 30000,
    });
    assert.match(host.stderr(), /device request put to the agent: https:\/\/admin\.helmark\.test asks for 麦克风/);
    assert.doesNotMatch(host.stderr(), /www\.helmark\.test asks/);
  } finally {
    backOffice.page('https://admin.helmark.test/', BACK_OFFICE);
    host.child.kill('SIGTERM');
    await host.exited;
  }
});

test('on a screen scaled by 2 the whole window, buttons included, is on the screen', async () => {
  const session = await WebDriverSession.start({ env: { GDK_SCALE: '2' } });
  try {
    const id = await findWindow(undefined, session.hostPid());
    const g = await waitFor('the mapped window', () => {
      const box = geometry(id);
      return box.mapState === 'IsViewable' && box;
    });
    assert.ok(g.x >= 0 && g.y >= 0 && g.x + g.width <= 1920 && g.y + g.height <= 1080, JSON.stringify(g));
    await waitFor('the chrome', () => session.execute('return !!document.querySelector(".close-button")'));
    const fits =
      await session.execute(`return [...document.querySelectorAll('.window-controls button, .toolbar button')]
      .every((b) => { const r = b.getBoundingClientRect(); return r.left >= 0 && r.top >= 0 && r.right <= innerWidth && r.bottom <= innerHeight; })`);
    assert.equal(fits, true);
  } finally {
    await session.close();
  }
});
