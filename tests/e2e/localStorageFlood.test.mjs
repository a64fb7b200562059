// A back office that rewrites a large localStorage value all the time: the
// host keeps answering the shell page and writes the kept store at a bounded
// rate, not once per change, and only the changing origin's file.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync, statSync } from 'node:fs';
import { freshProfile, storeFileOf, writeStore } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

const profile = freshProfile();
const storeFile = storeFileOf(profile, 'https://admin.helmark.test');
// Another origin's entries, kept from an earlier run.
writeStore(profile, { 'https://www.helmark.test': { kept: 'w' } });
const otherFile = storeFileOf(profile, 'https://www.helmark.test');
const otherText = readFileSync(otherFile, 'utf8');
let session;

// 2.4 million characters rewritten every 300 ms, each time different.
const FLOOD = `<!doctype html><title>back office</title><script>
  let round = 0;
  const filler = 'x'.repeat(2400000);
  setInterval(() => localStorage.setItem('draft', String(++round) + filler.slice(String(round).length)), 300);
</script>`;

useFixture({ pages: { 'https://admin.helmark.test/': FLOOD }, host: { profile } }, (parts) => ({ session } = parts));

const roundTrip = async () => {
  const started = Date.now();
  await session.executeAsync(
    `const done = arguments[arguments.length - 1];
     window.__HELMARK_HOST__.invoke('window|isMaximized', {}).then(done, done);`,
  );
  return Date.now() - started;
};

test('a storage flood keeps the bridge answering and the store written at a bounded rate', async () => {
  await waitFor('the first write of the store', () => existsSync(storeFile), { timeout: 30000 });
  const otherInode = statSync(otherFile).ino;
  const writes = new Set();
  const sample = () => existsSync(storeFile) && writes.add(statSync(storeFile).ino);
  const sampler = setInterval(sample, 10);
  const seconds = 8;
  const trips = [];
  const started = Date.now();
  try {
    while (Date.now() - started < seconds * 1000) trips.push(await roundTrip());
  } finally {
    clearInterval(sampler);
  }
  const slowest = Math.max(...trips);
  console.log(`${trips.length} round trips, slowest ${slowest} ms; ${writes.size} writes in ${seconds} s`);
  // About 26 changes reach the host in that time; a write every 2 s at most.
  assert.ok(writes.size <= seconds / 2 + 2, `${writes.size} writes`);
  // Before the bound the host fell minutes behind (gigabytes of reports queued).
  assert.ok(slowest < 10000, `slowest round trip ${slowest} ms`);
  // The other origin's file was never written again.
  assert.equal(statSync(otherFile).ino, otherInode);
  assert.equal(readFileSync(otherFile, 'utf8'), otherText);
});
