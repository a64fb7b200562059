// A kept store near its size limit (about 60 MB, 32 origins, 100 001 keys):
// the host reads it beside its main loop, which keeps answering while the
// window and the shell page come up, and the back office still finds every
// one of its entries before its own scripts run.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { certificateArgs, freshProfile, hostEnvironment, launchHost } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

let backOffice;
useFixture({ pages: {} }, (parts) => ({ backOffice } = parts));

// Tells what its storage held when its scripts began, and one value.
const PAGE = `<!doctype html><title>工单</title><script>
fetch('/first-script?' + new URLSearchParams({ count: localStorage.length, sample: localStorage.getItem('key-77') }));
</script>`;

const ORIGINS = ['https://admin.helmark.test', ...Array.from({ length: 31 }, (_, i) => `https://s${i}.helmark.test`)];
const KEYS_PER_ORIGIN = 3125;

function writeLargeStore(profile) {
  const origins = {};
  let key = 0;
  for (const origin of ORIGINS) {
    const entries = {};
    const count = origin === ORIGINS[0] ? KEYS_PER_ORIGIN + 1 : KEYS_PER_ORIGIN;
    for (let i = 0; i < count; i++, key++) entries[`key-${key}`] = `${key}-`.padEnd(600, 'v');
    origins[origin] = entries;
  }
  const folder = path.join(profile, 'com.veltrix.helmark.desktop');
  mkdirSync(folder, { recursive: true, mode: 0o700 });
  writeFileSync(path.join(folder, 'local-storage.json'), JSON.stringify({ version: 1, origins }), { mode: 0o600 });
}

test('a store of about 60 MB is read beside the main loop, and the back office finds all of its entries', async () => {
  backOffice.page('https://admin.helmark.test/', PAGE);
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
    // Reading and parsing the store, and making its restore scripts, took
    // the main loop 3.5 to 5.4 s when it happened there.
    const late = [...host.stderr().matchAll(/^main loop late: (\d+) ms$/gm)].map((m) => Number(m[1]));
    console.log(`main loop late at most ${Math.max(0, ...late)} ms`);
    assert.ok(Math.max(0, ...late) < 2000, `main loop late ${Math.max(...late)} ms`);
  } finally {
    host.child.kill();
    await host.exited;
  }
});
