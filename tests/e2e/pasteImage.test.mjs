// A screenshot pasted into the back office: its paste handler gets the image
// from the event as one File, in a rich-text editor and in a text field, as
// in other browsers; a foreign frame inside the back office keeps the
// engine's own paste.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { mkdtempSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { useFixture } from './support/fixtures.mjs';
import { geometry, movePointer } from './support/x11.mjs';
import { noisePng, offerOnClipboard } from './support/clipboard.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// A chat composer's paste handler: it takes the files of the event (and then
// inserts nothing itself), and keeps what it saw for the test to read; in
// the notes it leaves the paste to the browser.
const COMPOSER = `<style>#editor, #field, #notes { display: block; width: 280px; height: 60px; margin: 4px; border: 1px solid; overflow: hidden; }</style>
<div id="editor" contenteditable="true"></div>
<textarea id="field"></textarea>
<div id="notes" contenteditable="true"></div>
<script>
  window.pastes = [];
  document.addEventListener('paste', (event) => {
    const data = event.clipboardData;
    const element = event.target.nodeType === 1 ? event.target : event.target.parentElement;
    const record = { target: element.closest('[id]')?.id ?? '', items: data.items.length, files: [] };
    window.pastes.push(record);
    for (const file of data.files) {
      const entry = { type: file.type, size: file.size, base64: null };
      record.files.push(entry);
      const reader = new FileReader();
      reader.onload = () => (entry.base64 = reader.result.slice(reader.result.indexOf(',') + 1));
      reader.readAsDataURL(file);
    }
    if (data.files.length > 0 && record.target !== 'notes') event.preventDefault();
  });
</script>`;

const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>会话</title>${COMPOSER}
<iframe id="foreign" src="https://other.test/composer" style="width: 320px; height: 240px"></iframe>`;
const FOREIGN = `<!doctype html><meta charset="utf-8"><title>外部</title>${COMPOSER}`;

const png = noisePng(320, 240, 7);
let session;
let windowId;
let clipboard;

useFixture(
  {
    pages: { 'https://admin.helmark.test/': BACK_OFFICE, 'https://other.test/composer': FOREIGN },
    host: true,
    ready: async () => {
      await waitFor('the back office page', () => inFrames([0], 'return !!document.getElementById("field")'));
      await waitFor('the foreign page', () => inFrames([0, 0], 'return !!document.getElementById("field")'));
      const file = path.join(mkdtempSync(path.join(tmpdir(), 'helmark-paste-')), 'screenshot.png');
      writeFileSync(file, png);
      clipboard = await offerOnClipboard(file, 'image/png');
    },
  },
  (parts) => ({ session, windowId } = parts),
);

test.after(() => clipboard?.stop());

// Runs script in the document reached through the frames numbered `path`.
async function inFrames(frames, script, ...args) {
  try {
    for (const frame of frames) await session.switchToFrame(frame);
    return await session.execute(script, ...args);
  } finally {
    await session.switchToFrame(null);
  }
}

// A real click by the X server on an element of the back office (frames [0])
// or of the foreign frame inside it (frames [0, 0]).
async function realClick(frames, selector) {
  const window = geometry(windowId);
  let x = window.x;
  let y = window.y;
  const frameBox = `const f = document.querySelector(arguments[0]); const r = f.getBoundingClientRect();
    return { x: r.left + f.clientLeft, y: r.top + f.clientTop };`;
  const shellFrame = await session.execute(frameBox, 'iframe.admin-frame');
  x += shellFrame.x;
  y += shellFrame.y;
  if (frames.length > 1) {
    const inner = await inFrames([0], frameBox, '#foreign');
    x += inner.x;
    y += inner.y;
  }
  const box = await inFrames(
    frames,
    'const r = document.querySelector(arguments[0]).getBoundingClientRect(); return { x: r.left + r.width / 2, y: r.top + r.height / 2 };',
    selector,
  );
  movePointer(x + box.x, y + box.y);
  xdotool('click', 1);
  await waitFor(`${selector} focused`, () =>
    inFrames(frames, 'return document.activeElement === document.querySelector(arguments[0])', selector),
  );
}

// Pastes with the keyboard into `selector` and waits until the page's
// handler has seen one more paste; the pastes it saw so far.
async function pasteInto(frames, selector) {
  const before = (await inFrames(frames, 'return window.pastes.length')) ?? 0;
  await realClick(frames, selector);
  xdotool('key', '--clearmodifiers', 'ctrl+v');
  return waitFor(`a paste in ${selector}`, async () => {
    const pastes = await inFrames(frames, 'return window.pastes');
    const settled = pastes.every((paste) => paste.files.every((file) => file.base64 !== null));
    return pastes.length > before && settled && pastes;
  });
}

// The paste is the screenshot, as one PNG file with the clipboard's bytes.
function assertScreenshot(paste, target) {
  assert.equal(paste.target, target);
  assert.equal(paste.files.length, 1, `the files of the paste in ${target}`);
  assert.equal(paste.items, 1);
  const [file] = paste.files;
  assert.equal(file.type, 'image/png');
  assert.equal(file.size, png.length);
  assert.ok(Buffer.from(file.base64, 'base64').equals(png), 'the bytes of the pasted file');
}

test('a pasted screenshot reaches the paste handler as one PNG file, in an editor and a text field', async () => {
  const [inEditor] = await pasteInto([0], '#editor');
  assertScreenshot(inEditor, 'editor');
  // The handler took the image: the engine inserted nothing of its own.
  assert.equal(await inFrames([0], 'return document.getElementById("editor").innerHTML'), '');
  const pastes = await pasteInto([0], '#field');
  assert.equal(pastes.length, 2);
  assertScreenshot(pastes[1], 'field');
  assert.equal(await inFrames([0], 'return document.getElementById("field").value'), '');
});

test('a foreign frame inside the back office keeps the engine’s own paste', async () => {
  const [foreign] = await pasteInto([0, 0], '#field');
  // A paste in the back office after it: had the host answered the foreign
  // frame too, its answer would have come before this one's.
  const pastes = await pasteInto([0], '#field');
  assertScreenshot(pastes.at(-1), 'field');
  assert.deepEqual(await inFrames([0, 0], 'return window.pastes.length'), 1);
  assert.equal(foreign.target, 'field');
  assert.equal(foreign.files.length, 0);
});

test('an editor whose handler leaves the image to the browser gets it inserted once', async () => {
  const pastes = await pasteInto([0], '#notes');
  assertScreenshot(pastes.at(-1), 'notes');
  const sources = await inFrames([0], 'return [...document.querySelectorAll("#notes img")].map((image) => image.src)');
  assert.equal(sources.length, 1);
  assert.match(sources[0], /^blob:https:\/\/admin\.helmark\.test\//);
});
