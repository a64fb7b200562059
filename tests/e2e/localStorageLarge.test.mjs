// A kept store near its size limit (about 60 MB, 32 origins, 100 001 keys):
// the host reads it beside its main loop, which keeps answering while the
// window and the shell page come up, and the back office still finds every
// one of its entries before its own scripts run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import {
  certificateArgs,
  freshProfile,
  hostEnvironment,
  launchHost,
  readStore,
  singleStoreFileOf,
  storeFolderOf,
  writeStore,
} from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

let backOffice;
useFixture({ pages: {} }, (parts) => ({ backOffice } = parts));

// Tells what its storage held when its scripts began, and one value; the
// back office frames a page of another origin of the store, which does the same.
const reportFirst = (path, key) => `<script>
fetch('${path}?' + new URLSearchParams({ count: localStorage.length, sample: localStorage.getItem('${key}') }));
</script>`;
const PAGE = `<!doctype html><title>工单</title>${reportFirst('/first-script', 'key-77')}
<iframe src="https://www.helmark.test/"></iframe>`;
const OTHER_PAGE = `<!doctype html><title>other</title>${reportFirst('/other-first-script', 'key-3202')}`;

const ORIGINS = [
  'https://admin.helmark.test',
  'https://www.helmark.test',
  ...Array.from({ length: 30 }, (_, i) => `https://s${i}.helmark.test`),
];
const KEYS_PER_ORIGIN = 3125;

// As an earlier version kept it: every origin in one file.
function writeSingleStoreFile(profile, origins) {
  mkdirSync(path.dirname(singleStoreFileOf(profile)), { recursive: true, mode: 0o700 });
  writeFileSync(singleStoreFileOf(profile), JSON.stringify({ version: 1, origins }), { mode: 0o600 });
}

function writeLargeStore(profile) {
  const origins = {};
  let key = 0;
  for (const origin of ORIGINS) {
    const entries = {};
    const count = origin === ORIGINS[0] ? KEYS_PER_ORIGIN + 1 : KEYS_PER_ORIGIN;
    for (let i = 0; i < count; i++, key++) entries[`key-${key}`] = `${key}-`.padEnd(600, 'v');
    origins[origin] = entries;
  }
  writeSingleStoreFile(profile, origins);
}

test('a store of about 60 MB kept by an earlier version is read beside the main loop and moved to one file per origin, and the back office finds all of its entries', async () => {
  backOffice.page('https://admin.helmark.test/', PAGE);
  backOffice.page('https://www.helmark.test/', OTHER_PAGE);
  const profile = freshProfile();
  writeLargeStore(profile);
  const host = launchHost({ args: [...certificateArgs(), '--main-loop-watch'], env: hostEnvironment(profile) });
  try {
    const first = await waitFor('the back office', () => backOffice.requests.find((r) => r.path === '/first-script'), {
      timeout: 60000,
    });
    const seen = new URLSearchParams(first.search);
    assert.equal(seen.get('count'), String(KEYS_PER_ORIGIN + 1));
    assert.equal(seen.get('sample'), '77-'.padEnd(600, 'v'));
    // The back office's origin is read first; the others are in place before
    // a document of theirs starts.
    const other = await waitFor(
      'the framed page',
      () => backOffice.requests.find((r) => r.path === '/other-first-script'),
      { timeout: 60000 },
    );
    const otherSeen = new URLSearchParams(other.search);
    assert.equal(otherSeen.get('count'), String(KEYS_PER_ORIGIN));
    assert.equal(otherSeen.get('sample'), '3202-'.padEnd(600, 'v'));
    // Reading and parsing the store, and making its restore scripts, took
    // the main loop 3.5 to 5.4 s when it happened there.
    const late = [...host.stderr().matchAll(/^main loop late: (\d+) ms$/gm)].map((m) => Number(m[1]));
    console.log(`main loop late at most ${Math.max(0, ...late)} ms`);
    assert.ok(Math.max(0, ...late) < 2000, `main loop late ${Math.max(...late)} ms`);
  } finally {
    host.child.kill();
    await host.exited;
  }
  assert.equal(existsSync(singleStoreFileOf(profile)), false);
  assert.equal(readdirSync(storeFolderOf(profile)).length, ORIGINS.length);
  const stored = readStore(profile);
  assert.equal(Object.keys(stored[ORIGINS[0]]).length, KEYS_PER_ORIGIN + 1);
  assert.equal(Object.keys(stored[ORIGINS[31]]).length, KEYS_PER_ORIGIN);
});

// A store 300 kB under its 64 MiB limit; a company page framed in the back
// office adds 460 000 characters (its origin stays within the quota) while
// the back office signs in anew. The write that would pass the limit keeps
// the back office's change and leaves out the other's, told once.
const SIGN_IN = `<!doctype html><title>工单</title><script>localStorage.setItem('token', 't2');</script>
<iframe src="https://www.helmark.test/"></iframe>`;
const CACHE = `<!doctype html><title>cache</title><script>localStorage.setItem('more', 'm'.repeat(460000));</script>`;

test("a write past the store's size limit keeps the back office's change and leaves out the other origin's", async () => {
  backOffice.page('https://admin.helmark.test/', SIGN_IN);
  backOffice.page('https://www.helmark.test/', CACHE);
  const profile = freshProfile();
  const origins = { 'https://admin.helmark.test': { token: 't1' } };
  for (const origin of ['https://www.helmark.test', ...ORIGINS.slice(2)])
    origins[origin] = { big: 'w'.repeat(2155000) };
  writeStore(profile, origins);
  const host = launchHost({ args: certificateArgs(), env: hostEnvironment(profile) });
  const leftOutLines = () =>
    host
      .stderr()
      .split('\n')
      .filter((line) => line.includes('local storage of https://www.helmark.test not saved'));
  let stored;
  try {
    await waitFor(
      "the back office's new token in the store",
      () => {
        stored = readStore(profile);
        return stored['https://admin.helmark.test']?.token === 't2';
      },
      { timeout: 60000, interval: 500 },
    );
    assert.equal(stored['https://www.helmark.test'].more, undefined);
    assert.equal(stored['https://www.helmark.test'].big.length, 2155000);
    await waitFor('the line that tells the left-out origin', () => leftOutLines().length > 0);
  } finally {
    host.child.kill();
    await host.exited;
  }
  // However many writes left it out, up to the one at close, it is told once.
  assert.equal(leftOutLines().length, 1, host.stderr());
});
