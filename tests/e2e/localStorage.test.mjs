// The framed back office's localStorage kept across restarts of the host:
// runs one after another on one profile, each checking what the last left.
import { test, describe, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { statSync, readdirSync } from 'node:fs';
import {
  WebDriverSession,
  freshProfile,
  launchHost,
  hostEnvironment,
  certificateArgs,
  readStore,
  storeFileOf,
  storeFolderOf,
} from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';
import { webProcesses } from './support/processes.mjs';
import { startDemoBackOffice } from '../../demo/server.mjs';

const ORIGIN = 'https://admin.helmark.test';
// Values that would run as code if the restore pasted them into its script.
const TRICKY = {
  quote: '"); document.documentElement.dataset.pwned = "1"; ("',
  apostrophe: "'); document.documentElement.dataset.pwned = '1'; ('",
  template: '${document.documentElement.dataset.pwned = "1"}`',
  closing: '</script><script>document.documentElement.dataset.pwned = "1"</script>',
  separators: 'a\u2028b\u2029c\nd\\e',
  wide: '客服 \u{1F600}',
  ['__proto__']: 'p',
  '': 'empty key',
};

const profile = freshProfile();
const storeFile = storeFileOf(profile, ORIGIN);
let backOffice;
let firstDocumentScript = ''; // run by the first back-office document of a run only
let run = 0; // the host run that the documents served now belong to
let servedInRun = 0;
const seen = []; // what each document's first script found: { origin, entries }

// The first script of every document reports what the storage holds before
// any other script of the page has run, with the run that served the
// document: a report of a closing run may reach the server after the next began.
const reportScript = () => `<script>
  const entries = Object.create(null);
  for (let i = 0; i < localStorage.length; i += 1) entries[localStorage.key(i)] = localStorage.getItem(localStorage.key(i));
  navigator.sendBeacon('/seen', JSON.stringify({ run: ${run}, origin: location.origin, entries }));
</script>`;

function readBody(request) {
  return new Promise((resolve) => {
    let body = '';
    request.on('data', (chunk) => (body += chunk));
    request.on('end', () => resolve(body));
  });
}

const recordSeen = async (request, response) => {
  seen.push(JSON.parse(await readBody(request)));
  response.writeHead(204);
  response.end();
};

useFixture(
  {
    pages: {
      [`${ORIGIN}/`]: (request, response) => {
        servedInRun += 1;
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        response.end(`<!doctype html><title>back office</title>${reportScript()}
      <script>${servedInRun === 1 ? firstDocumentScript : ''}</script>
      <iframe src="https://other.test/nested"></iframe>`);
      },
      [`${ORIGIN}/seen`]: recordSeen,
      [`${ORIGIN}/wrote`]: '',
      'https://other.test/nested': (request, response) => {
        response.writeHead(200, { 'content-type': 'text/html; charset=utf-8' });
        response.end(`<!doctype html><title>foreign</title>${reportScript()}
      <script>localStorage.setItem('foreign', 'f1');</script>`);
      },
      'https://other.test/seen': recordSeen,
    },
  },
  (parts) => ({ backOffice } = parts),
);

const seenFrom = (origin, from = 0) => seen.slice(from).find((s) => s.origin === origin && s.run === run);
const storedEntries = () => readStore(profile)[ORIGIN];

function startRun() {
  run += 1;
  servedInRun = 0;
  return seen.length;
}

// Runs the host as a plain process on the shared profile; `stop` closes it as
// the window manager would (SIGTERM closes the window in order).
function launch() {
  const host = launchHost({ args: certificateArgs(), env: hostEnvironment(profile) });
  const stop = async () => {
    host.child.kill('SIGTERM');
    const exit = await host.exited;
    assert.equal(exit.code, 0, exit.stderr);
    return exit.stderr;
  };
  return { host, stop };
}

test('one run: values are saved, removed keys stay removed, hostile scripts get nowhere', async () => {
  const from = startRun();
  const session = await WebDriverSession.start({ profile });
  try {
    const first = await waitFor('the back office to report', () => seenFrom(ORIGIN, from));
    assert.deepEqual(first.entries, {});
    await session.switchToFrame(0);
    // The page's own world has no way to the saving handler, and nothing it
    // sends can name an origin.
    assert.equal(await session.execute('return typeof window.webkit?.messageHandlers?.helmarkStorage'), 'undefined');
    await session.execute(
      `
      for (const origin of ['https://www.helmark.test', 'https://other.test']) {
        const detail = JSON.stringify({ kind: 'changed', origin, document: 'd', entries: { planted: '1' } });
        document.dispatchEvent(new CustomEvent('helmark-storage-changed', { detail }));
        try { window.webkit.messageHandlers.helmarkStorage.postMessage(detail); } catch {}
      }
      globalThis.__helmarkRestore = { planted: '1' };
      localStorage.setItem('token', 't1');
      localStorage.setItem('gone', 'g1');
      localStorage.setItem('../../../escape', 'e1');
      for (const [key, value] of Object.entries(arguments[0])) localStorage.setItem(key, value);`,
      TRICKY,
    );
    // A foreign frame inside the back office: no handler, nothing kept.
    await session.switchToFrame(0);
    assert.equal(await session.execute('return localStorage.getItem("foreign")'), 'f1');
    assert.equal(await session.execute('return typeof window.webkit?.messageHandlers?.helmarkStorage'), 'undefined');
    await session.switchToFrame(null);

    await waitFor('the values saved after the change', () => storedEntries()?.token === 't1');
    assert.deepEqual(Object.keys(readStore(profile)), [ORIGIN]);
    assert.deepEqual(storedEntries(), { token: 't1', gone: 'g1', '../../../escape': 'e1', ...TRICKY });
    assert.equal(statSync(storeFolderOf(profile)).mode & 0o777, 0o700);
    assert.equal(statSync(storeFile).mode & 0o777, 0o600);

    // After a reload: one more value, one key removed (a sign-out of one part).
    const beforeReload = seen.length;
    await session.switchToFrame(0);
    await session.execute('location.reload()');
    await session.switchToFrame(null);
    assert.equal((await waitFor('the reloaded document', () => seenFrom(ORIGIN, beforeReload))).entries.token, 't1');
    await session.switchToFrame(0);
    await session.execute('localStorage.setItem("afterReload", "r1"); localStorage.removeItem("gone");');
    await waitFor('the change after the reload saved', () => storedEntries()?.afterReload === 'r1');
    assert.equal(storedEntries().gone, undefined);
  } finally {
    await session.close();
  }
  // Keys are never paths: nothing but the store was written for them.
  const names = readdirSync(profile, { recursive: true }).map(String);
  assert.ok(!names.some((name) => name.includes('escape')), names.join(', '));
});

test('a value written just before a web-process crash is kept', async () => {
  startRun();
  // Written by property, which is not announced: only a later report carries it.
  firstDocumentScript = 'localStorage.beforeCrash = "c1"; navigator.sendBeacon("/wrote", "");';
  const { host, stop } = launch();
  try {
    await waitFor('the value written', () => backOffice.requested(`${ORIGIN}/wrote`));
    const children = () => webProcesses(host.child.pid);
    for (const pid of await waitFor('the web process', () => children().length && children()))
      process.kill(pid, 'SIGKILL');
    // The storage outlives the web process; the reloaded document reports it.
    await waitFor('the value saved after the crash', () => storedEntries()?.beforeCrash === 'c1', { timeout: 20000 });
  } finally {
    firstDocumentScript = '';
    const stderr = await stop();
    for (const value of ['t1', 'r1', 'c1', 'empty key'])
      assert.ok(!stderr.includes(value), `a value in the log: ${stderr}`);
  }
});

test('the next run finds them before its scripts run; a sign-out stays, a late change is kept at close', async () => {
  const from = startRun();
  const session = await WebDriverSession.start({ profile });
  try {
    const first = await waitFor('the back office to report', () => seenFrom(ORIGIN, from));
    assert.deepEqual(first.entries, {
      token: 't1',
      '../../../escape': 'e1',
      afterReload: 'r1',
      beforeCrash: 'c1',
      ...TRICKY,
    });
    assert.deepEqual(
      (await waitFor('the foreign frame to report', () => seenFrom('https://other.test', from))).entries,
      {},
    );
    await session.switchToFrame(0);
    assert.equal(await session.execute('return document.documentElement.dataset.pwned ?? null'), null);

    // Sign-out: the storage emptied, then a reload, which must not bring it back.
    await session.execute('localStorage.clear()');
    await waitFor('the emptied storage saved', () => storedEntries() === undefined);
    const beforeReload = seen.length;
    await session.execute('location.reload()');
    await session.switchToFrame(null);
    assert.deepEqual((await waitFor('the reloaded document', () => seenFrom(ORIGIN, beforeReload))).entries, {});

    // Written by property and closed at once: kept by the report at close.
    await session.switchToFrame(0);
    await session.execute('localStorage.late = "l1"');
    process.kill(session.hostPid(), 'SIGTERM');
    await waitFor('the late change saved at close', () => storedEntries()?.late === 'l1');
  } finally {
    await session.close();
  }
  assert.deepEqual(readStore(profile), { [ORIGIN]: { late: 'l1' } });
});

test('the run after that has only what the last run left', async () => {
  const from = startRun();
  const { stop } = launch();
  try {
    const first = await waitFor('the back office to report', () => seenFrom(ORIGIN, from));
    assert.deepEqual(first.entries, { late: 'l1' });
  } finally {
    await stop();
  }
});

// The demo flavour's back office has a port of its own: the script worlds'
// allow lists match hosts on any port, the store names the port.
describe('on a back office with a port of its own', { skip: !process.env.HELMARK_DEMO_BINARY }, () => {
  const DEMO_ORIGIN = 'https://admin.helmark.localhost:8443';
  let demo;
  before(async () => {
    demo = await startDemoBackOffice({ cert: process.env.HELMARK_TEST_CERT, key: process.env.HELMARK_TEST_KEY });
  });
  after(async () => demo?.close());

  const start = (demoProfile) =>
    WebDriverSession.start({
      binary: process.env.HELMARK_DEMO_BINARY,
      profile: demoProfile,
      args: [`--test-certificate=${process.env.HELMARK_TEST_CERT}`, '--test-certificate-host=admin.helmark.localhost'],
    });
  const remembered = (session) => session.execute('return document.getElementById("storage-session")?.textContent');

  test('the demo sign-in kept in localStorage is there after a restart', async () => {
    const demoProfile = freshProfile();
    const first = await start(demoProfile);
    try {
      await first.switchToFrame(0);
      await waitFor('the demo page', () =>
        first.execute('return document.readyState === "complete" && !!document.getElementById("signin")'),
      );
      await waitFor('nothing remembered yet', async () => (await remembered(first)) === '空');
      await first.execute('document.getElementById("signin-name").value = "张三"');
      await first.click('#signin');
      await waitFor('the sign-in saved', () =>
        Object.values(readStore(demoProfile)[DEMO_ORIGIN] ?? {}).includes('张三'),
      );
    } finally {
      await first.close();
    }
    const second = await start(demoProfile);
    try {
      await second.switchToFrame(0);
      await waitFor(
        'the sign-in remembered after the restart',
        async () => (await remembered(second)) === '记住了：张三',
      );
    } finally {
      await second.close();
    }
  });
});
