// The kept localStorage of a company origin on the longest kind of host name,
// and of the new origins framed after it: all of them kept across a restart.
// The host names are those that run-e2e.sh puts into the hosts file and the
// test certificate.
import { test, after } from 'node:test';
import assert from 'node:assert/strict';
import https from 'node:https';
import { readFileSync } from 'node:fs';
import { freshProfile, launchHost, hostEnvironment, certificateArgs, readStore } from './support/host.mjs';
import { startBackOffice } from './support/backOffice.mjs';
import { waitFor } from './support/wait.mjs';

const LONG_HOST = `${'a'.repeat(63)}.${'b'.repeat(63)}.${'c'.repeat(63)}.${'d'.repeat(45)}.helmark.test`;
const LONG_PORT = 8443;
const LONG_ORIGIN = `https://${LONG_HOST}:${LONG_PORT}`;
const LATER_ORIGINS = [1, 2, 3, 4, 5, 6].map((n) => `https://keep${n}.helmark.test`);
const ADMIN = 'https://admin.helmark.test';

const profile = freshProfile();
let run = 0;
const seen = []; // { run, origin, entries }: what each framed document found at its start

// A framed company page: tells what its storage holds, then keeps its mark.
const framedPage = `<!doctype html><script>
  const entries = {};
  for (let i = 0; i < localStorage.length; i += 1) entries[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
  navigator.sendBeacon('/seen', JSON.stringify({ origin: location.origin, entries }));
  localStorage.setItem('mark', 'kept by ' + location.origin);
</script>`;

// The back office frames the long host first, and the other origins once it has loaded.
const backOfficePage = `<!doctype html><title>back office</title>
<iframe id="long" src="${LONG_ORIGIN}/"></iframe>
<script>
  localStorage.setItem('own', 'back office');
  document.getElementById('long').onload = () => {
    for (const origin of ${JSON.stringify(LATER_ORIGINS)}) {
      const frame = document.createElement('iframe');
      frame.src = origin + '/';
      document.body.append(frame);
    }
  };
</script>`;

function readBody(request) {
  return new Promise((resolve) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => resolve(body));
  });
}

// One answer for every framed company page and its reports.
async function framed(request, response, url) {
  if (url.pathname === '/seen') {
    seen.push({ run, ...JSON.parse(await readBody(request)) });
    response.writeHead(204);
    return response.end();
  }
  response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
  response.end(framedPage);
}

const backOffice = await startBackOffice();
backOffice.page(`${ADMIN}/`, backOfficePage);
for (const origin of LATER_ORIGINS) backOffice.page(`${origin}*`, framed);
// The long host on its own port, with the test certificate that names it.
const longServer = https.createServer(
  { cert: readFileSync(process.env.HELMARK_TEST_CERT), key: readFileSync(process.env.HELMARK_TEST_KEY) },
  (request, response) => framed(request, response, new URL(request.url, LONG_ORIGIN)),
);
await new Promise((resolve) => longServer.listen(LONG_PORT, '127.0.0.2', resolve));
after(async () => {
  longServer.closeAllConnections();
  await new Promise((resolve) => longServer.close(resolve));
  await backOffice.close();
});

const hostArgs = [
  ...certificateArgs(),
  ...[LONG_HOST, ...LATER_ORIGINS.map((origin) => new URL(origin).hostname)].map(
    (host) => `--test-certificate-host=${host}`,
  ),
];

async function hostRun(check) {
  run += 1;
  const host = launchHost({ args: hostArgs, env: hostEnvironment(profile) });
  try {
    await check(host);
  } finally {
    host.child.kill('SIGTERM');
    const exit = await host.exited;
    assert.equal(exit.code, 0, exit.stderr);
  }
}

const seenInRun = (origin) => seen.find((s) => s.run === run && s.origin === origin);

test('a long host and every new origin after it are kept across a restart', async () => {
  const all = [LONG_ORIGIN, ...LATER_ORIGINS];
  await hostRun(async (host) => {
    await waitFor('every framed origin', () => all.every(seenInRun));
    await waitFor(
      'the entries of every origin in the store',
      () => {
        const store = readStore(profile);
        return (
          store[ADMIN]?.own === 'back office' && all.every((origin) => store[origin]?.mark === `kept by ${origin}`)
        );
      },
      { timeout: 20000 },
    ).catch((error) => {
      throw new Error(`${error.message}; stored: ${Object.keys(readStore(profile)).join(' ')}\n${host.stderr()}`);
    });
    assert.doesNotMatch(host.stderr(), /File name too long/);
  });
  await hostRun(async () => {
    for (const origin of all) {
      const restored = await waitFor(`${origin} after the restart`, () => seenInRun(origin));
      assert.deepEqual(restored.entries, { mark: `kept by ${origin}` }, origin);
    }
  });
});
