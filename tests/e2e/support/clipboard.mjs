// The X server's clipboard for a test: a PNG image made here, and a helper
// client (clipboardOwner.py, Python with GTK) that offers a file on the
// clipboard as a screenshot tool does, started and stopped by the test.
import { crc32, deflateSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { startHelperProgram } from './otherProgram.mjs';

const OWNER = fileURLToPath(new URL('./clipboardOwner.py', import.meta.url));

// A PNG of width × height pixels of noise (RGBA, so it compresses little and
// a few hundred pixels square make a file of a screenshot's size).
export function noisePng(width, height, seed = 1) {
  let state = seed >>> 0 || 1;
  const row = 1 + width * 4;
  const raw = Buffer.alloc(row * height);
  for (let i = 0; i < raw.length; i++) {
    state ^= state << 13;
    state ^= state >>> 17;
    state ^= state << 5;
    raw[i] = i % row === 0 ? 0 : state & 0xff;
  }
  const chunk = (type, data) => {
    const length = Buffer.alloc(4);
    length.writeUInt32BE(data.length);
    const body = Buffer.concat([Buffer.from(type, 'latin1'), data]);
    const check = Buffer.alloc(4);
    check.writeUInt32BE(crc32(body));
    return Buffer.concat([length, body, check]);
  };
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header.set([8, 6, 0, 0, 0], 8); // 8 bits, RGBA, deflate, no filter set, no interlace
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(raw)),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

// Puts `file` on the clipboard as `type` until `stop()`; resolves once the
// helper owns the selection.
export async function offerOnClipboard(file, type) {
  const { stop } = await startHelperProgram(OWNER, [file, type], { what: 'the clipboard owner', readyWord: 'owned' });
  return { stop };
}
