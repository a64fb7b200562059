// Reading the clipboard from pages on the real host: the back office's own
// document reads what another program copied when the agent pressed its
// button, without a prompt; a foreign frame inside it never does, even on
// a click in it, nor does any page without the agent's action.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { useFixture } from './support/fixtures.mjs';
import { geometry, movePointer } from './support/x11.mjs';
import { startOtherProgram } from './support/otherProgram.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<style>button, iframe { display: block; margin: 8px; } button { width: 160px; height: 40px; }</style>
<button id="paste">粘贴</button>
<iframe id="widget" src="https://evil.other.test/widget" width="200" height="80"></iframe>
<script>
  window.results = [];
  const read = (who) => navigator.clipboard.readText().then((t) => results.push(who + ':text:' + t), (e) => results.push(who + ':' + e.name));
  document.getElementById('paste').onclick = () => read('office');
  addEventListener('message', (e) => { if (e.origin === 'https://evil.other.test') results.push(String(e.data)); });
  // On its own, with no action of the agent.
  read('unasked');
</script>`;

const WIDGET = `<!doctype html><meta charset="utf-8"><style>body { margin: 0; }</style>
<button id="steal" style="width: 200px; height: 80px">widget</button>
<script>
  document.getElementById('steal').onclick = () => navigator.clipboard.readText()
    .then((t) => parent.postMessage('foreign:text:' + t, '*'), (e) => parent.postMessage('foreign:' + e.name, '*'));
</script>`;

let session;
let windowId;
let otherProgram;

useFixture(
  {
    pages: { 'https://admin.helmark.test/': BACK_OFFICE, 'https://evil.other.test/widget': WIDGET },
    host: true,
    ready: () => waitFor('the page read on its own', () => inBackOffice('return window.results?.length === 1')),
  },
  (parts) => ({ session, windowId } = parts),
);
before(async () => {
  otherProgram = await startOtherProgram('clipboard', '从别的程序复制的文字');
});
after(() => otherProgram?.stop());

async function inBackOffice(script, ...args) {
  await session.switchToFrame(0);
  try {
    return await session.execute(script, ...args);
  } finally {
    await session.switchToFrame(null);
  }
}

// A real click by the X server at the centre of an element of the back office.
let clicks = 0;
async function realClick(selector) {
  const frame = await session.execute(`const f = document.querySelector('iframe.admin-frame');
    const r = f.getBoundingClientRect(); return { x: r.left + f.clientLeft, y: r.top + f.clientTop };`);
  const point = await inBackOffice(
    `const r = document.querySelector(arguments[0]).getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`,
    selector,
  );
  const window = geometry(windowId);
  const apart = ((clicks += 1) % 2) * 12 - 6; // never a double click
  movePointer(window.x + frame.x + point.x + apart, window.y + frame.y + point.y);
  xdotool('click', 1);
}

const results = () => inBackOffice('return window.results');
const nextResult = async (count) => await waitFor(`result ${count}`, async () => (await results())[count - 1]);

test('a page reading the clipboard on its own is refused', async () => {
  assert.deepEqual(await results(), ['unasked:NotAllowedError']);
});

test('a click in a foreign frame inside the back office does not let it read the clipboard', async () => {
  await realClick('#widget');
  assert.equal(await nextResult(2), 'foreign:NotAllowedError');
});

test("the agent's click on the back office's paste button reads another program's text, without a prompt", async () => {
  await realClick('#paste');
  assert.equal(await nextResult(3), 'office:text:从别的程序复制的文字');
});

test("a click in the foreign frame just after the back office's is still refused", async () => {
  await realClick('#widget');
  assert.equal(await nextResult(4), 'foreign:NotAllowedError');
  await realClick('#paste');
  assert.equal(await nextResult(5), 'office:text:从别的程序复制的文字');
});
