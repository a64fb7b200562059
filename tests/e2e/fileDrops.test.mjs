// Files dragged from another program onto the real host: the window takes
// them and no page acts on them, so the back office sees no drag event of
// files and neither the shell page nor its frame goes to the file; text
// dragged from another program still reaches the page.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { writeFileSync } from 'node:fs';
import path from 'node:path';
import { tmpdir } from 'node:os';
import { useFixture } from './support/fixtures.mjs';
import { findWindow, geometry, movePointer } from './support/x11.mjs';
import { startOtherProgram } from './support/otherProgram.mjs';
import { waitFor } from './support/wait.mjs';

const xdotool = (...args) => execFileSync('xdotool', args.map(String), { encoding: 'utf8' });

// A page that takes every drop, as a page with a drop zone does, and records
// each drag event with the types it carries.
const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<style>html, body { margin: 0; height: 100%; } textarea { width: 90%; height: 90%; }</style>
<textarea id="zone"></textarea>
<script>
  window.events = [];
  for (const type of ['dragenter', 'dragover', 'drop']) {
    document.addEventListener(type, (e) => {
      e.preventDefault();
      const last = events[events.length - 1];
      const entry = type + ':' + [...e.dataTransfer.types].join(',');
      if (entry !== last) events.push(entry);
    });
  }
</script>`;

let session;
let windowId;
let source;
after(() => source?.stop());

useFixture(
  {
    pages: { 'https://admin.helmark.test/': BACK_OFFICE },
    host: true,
    ready: () => waitFor('the back office', () => inBackOffice('return !!window.events')),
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

// Drags from the other program's window to the middle of the back office
// with the X server's pointer, in small steps as a hand does, and drops.
async function dragOntoBackOffice(role, argument) {
  source = await startOtherProgram(role, argument);
  const from = geometry(await findWindow('helmark-test-drag-source'));
  const frame = await session.execute(`const r = document.querySelector('iframe.admin-frame').getBoundingClientRect();
    return { x: r.left + r.width / 2, y: r.top + r.height / 2 };`);
  const host = geometry(windowId);
  const to = { x: host.x + frame.x, y: host.y + frame.y };
  const start = { x: from.x + from.width / 2, y: from.y + from.height / 2 };
  movePointer(start.x, start.y);
  xdotool('mousedown', 1);
  const steps = 20;
  for (let i = 1; i <= steps; i++) {
    movePointer(start.x + ((to.x - start.x) * i) / steps, start.y + ((to.y - start.y) * i) / steps);
    await new Promise((resolve) => setImmediate(resolve));
  }
  // Over the target the pointer moves a little more, as the drop waits for
  // the target's answer to a motion.
  for (let i = 1; i <= 5; i++) movePointer(to.x + i, to.y + i);
  xdotool('mouseup', 1);
  await waitFor('the drag to end', () => source.output().includes('drag-end'));
  await source.stop();
  source = undefined;
}

const locations = async () => ({
  shell: await session.execute('return location.href'),
  frame: await inBackOffice('return location.href'),
});

test('a file dragged from another program reaches no page, and nothing goes to the file', async () => {
  const file = path.join(tmpdir(), 'dropped-report.txt');
  writeFileSync(file, 'a file from the file manager');
  const before = await locations();
  await dragOntoBackOffice('drag', file);
  // Text dragged afterwards does reach the page: the drag machinery works,
  // and anything the file drag had made the page record is in by then.
  await dragOntoBackOffice('drag-text', '拖进来的文字');
  const events = await waitFor('the text drop', async () => {
    const all = await inBackOffice('return window.events');
    return all.some((e) => e.startsWith('drop:')) && all;
  });
  assert.deepEqual(
    events.filter((e) => /Files|uri-list/.test(e)),
    [],
    `the page saw the file drag: ${events}`,
  );
  assert.ok(events.includes('drop:text/plain'), String(events));
  assert.deepEqual(await locations(), before);
});
