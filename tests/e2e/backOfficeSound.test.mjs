// The back office's sounds on the real host: a chime it plays with no click
// at all (a new visitor right after a restart) starts playing; the engine's
// rule that asks for a click is not the back office's to bear.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

// A short chime made in the page: 0.3 s of a 880 Hz tone as a 16-bit WAV,
// played by an <audio> element and reported with the play() promise's outcome.
const CHIME = `
  const chime = () => {
    const rate = 8000, count = rate * 0.3, bytes = new DataView(new ArrayBuffer(44 + count * 2));
    const text = (at, s) => [...s].forEach((c, i) => bytes.setUint8(at + i, c.charCodeAt(0)));
    text(0, 'RIFF'); bytes.setUint32(4, 36 + count * 2, true); text(8, 'WAVEfmt ');
    bytes.setUint32(16, 16, true); bytes.setUint16(20, 1, true); bytes.setUint16(22, 1, true);
    bytes.setUint32(24, rate, true); bytes.setUint32(28, rate * 2, true); bytes.setUint16(32, 2, true);
    bytes.setUint16(34, 16, true); text(36, 'data'); bytes.setUint32(40, count * 2, true);
    for (let i = 0; i < count; i++) bytes.setInt16(44 + i * 2, Math.sin((2 * Math.PI * 880 * i) / rate) * 12000, true);
    const audio = new Audio(URL.createObjectURL(new Blob([bytes], { type: 'audio/wav' })));
    return audio.play().then(() => 'played', (e) => e.name);
  };`;

const BACK_OFFICE = `<!doctype html><meta charset="utf-8"><title>后台</title>
<script>${CHIME}
  // A new visitor, a second after the page came: no click has been.
  setTimeout(() => chime().then((r) => (window.chimed = r)), 1000);
</script>`;

let session;

useFixture(
  {
    pages: { 'https://admin.helmark.test/': BACK_OFFICE },
    host: true,
  },
  (parts) => ({ session } = parts),
);

async function inBackOffice(script, ...args) {
  await session.switchToFrame(0);
  try {
    return await session.execute(script, ...args);
  } finally {
    await session.switchToFrame(null);
  }
}

test("the back office's chime plays without a click", async () => {
  const outcome = await waitFor('the chime settled', () => inBackOffice('return window.chimed ?? null'), {
    timeout: 30000,
  });
  assert.equal(outcome, 'played');
});
