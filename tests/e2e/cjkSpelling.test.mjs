// Spell-checking in the back office on the real host, under the test run's
// locale (C: English spelling only): a misspelt English word gets the red
// marker, Chinese, Japanese and Korean text never does. The agent's typing
// comes from the X server; the marker is read from the page's screenshot
// within each field.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { useFixture } from './support/fixtures.mjs';
import { geometry, movePointer } from './support/x11.mjs';
import { decodePng } from './support/png.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// Black text on white, so that only the engine's marker is red.
const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<style>div { font: 32px sans-serif; color: #000; background: #fff; width: 900px; height: 60px; margin: 20px; overflow: hidden; }</style>
<div id="cjk" contenteditable="true" spellcheck="true"></div>
<div id="english" contenteditable="true" spellcheck="true"></div>`;

let session;
let windowId;

useFixture(
  {
    pages: { 'https://admin.helmark.test/': BACK_OFFICE },
    host: true,
    ready: () => waitFor('the back office', () => inBackOffice('return !!document.getElementById("english")')),
  },
  (parts) => ({ session, windowId } = parts),
);

async function inBackOffice(script, ...args) {
  await session.switchToFrame(0);
  try {
    return await session.execute(script, ...args);
  } finally {
    await session.switchToFrame(null);
  }
}

// The field's box in the shell page's coordinates (those of its screenshot).
async function boxOf(id) {
  const frame = await session.execute(`const f = document.querySelector('iframe.admin-frame');
    const r = f.getBoundingClientRect(); return { x: r.left + f.clientLeft, y: r.top + f.clientTop };`);
  const box = await inBackOffice(
    'const r = document.getElementById(arguments[0]).getBoundingClientRect(); return { x: r.left, y: r.top, width: r.width, height: r.height };',
    id,
  );
  return { x: Math.round(frame.x + box.x), y: Math.round(frame.y + box.y), width: box.width, height: box.height };
}

// Clicks into the field and types `text` with the X server's keyboard.
async function typeInto(id, text) {
  const box = await boxOf(id);
  const window = geometry(windowId);
  movePointer(window.x + box.x + 20, window.y + box.y + box.height / 2);
  xdotool('click', 1);
  await waitFor(`the focus in ${id}`, async () => (await inBackOffice('return document.activeElement?.id')) === id);
  xdotool('type', '--delay', 30, text);
}

// How many strongly red pixels the page's screenshot holds within the field.
async function redPixels(id) {
  const box = await boxOf(id);
  const image = decodePng(Buffer.from(await session.command('GET', '/screenshot'), 'base64'));
  let count = 0;
  for (let y = box.y; y < box.y + box.height; y++) {
    for (let x = box.x; x < box.x + box.width; x++) {
      const [r, g, b] = image.pixel(x, y);
      if (r > 200 && g < 100 && b < 100) count += 1;
    }
  }
  return count;
}

const CJK_TEXT = '你好 我们明天见 こんにちは 안녕하세요 谢谢 ';
// The field's text (a space the editor keeps at the end is a no-break one).
const cjkText = () => inBackOffice('return document.getElementById("cjk").textContent.replace(/\\u00a0/g, " ")');

test('Chinese, Japanese and Korean text is never marked as misspelt; a misspelt English word is', async () => {
  // xdotool types a character outside the keymap by remapping a key for it,
  // which a busy X server can miss: the field is typed again until it holds
  // the text exactly.
  for (let attempt = 0; attempt < 3 && (await cjkText()) !== CJK_TEXT; attempt += 1) {
    await inBackOffice('document.getElementById("cjk").textContent = ""');
    await typeInto('cjk', CJK_TEXT);
    // A lost last character leaves the wait unmet: then the next attempt.
    await waitFor('the text typed', async () => (await cjkText()) === CJK_TEXT, { timeout: 5000 }).catch(() => {});
  }
  assert.equal(await cjkText(), CJK_TEXT);
  await typeInto('english', 'hello helo ');
  // The English marker shows that checking ran; the other field was checked before.
  await waitFor('the marker under the English misspelling', async () => (await redPixels('english')) > 0, {
    timeout: 20000,
  });
  assert.equal(await redPixels('cjk'), 0);
  assert.equal(await cjkText(), CJK_TEXT);
});
