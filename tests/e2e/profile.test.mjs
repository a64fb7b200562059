// The persistent profile and recovery from a crashed web process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { chmodSync, lstatSync, mkdirSync, readdirSync, statSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { WebDriverSession, freshProfile, launchHost, certificateArgs, writeStore } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';
import { webProcesses } from './support/processes.mjs';

let backOffice;

useFixture(
  {
    pages: {
      'https://admin.helmark.test/': (request, response) => {
        const headers = { 'content-type': 'text/html; charset=utf-8' };
        if (!(request.headers.cookie || '').includes('server_session=')) {
          headers['set-cookie'] = 'server_session=s1; Max-Age=86400; Path=/; Secure; HttpOnly; SameSite=None';
        }
        response.writeHead(200, headers);
        response.end(`<!doctype html><title>back office</title><script>
      document.cookie = 'script_pref=p1; Max-Age=86400; Path=/; Secure; SameSite=None';
    </script>`);
      },
    },
  },
  (parts) => ({ backOffice } = parts),
);

const frameRequests = () => backOffice.requests.filter((r) => r.host === 'admin.helmark.test' && r.path === '/');

test('the back office keeps its cookies across a restart of the host', async () => {
  const profile = freshProfile();
  const first = await WebDriverSession.start({ profile });
  try {
    await waitFor('the first frame load', () => frameRequests().length >= 1);
    // The script cookie is visible in the frame once its script has run.
    await first.switchToFrame(0);
    await waitFor('the script cookie', () => first.execute('return document.cookie.includes("script_pref=p1")'));
    await first.switchToFrame(null);
  } finally {
    await first.close();
  }

  const before = frameRequests().length;
  const second = await WebDriverSession.start({ profile });
  try {
    const request = await waitFor('the frame load after the restart', () => frameRequests()[before]);
    assert.match(request.cookie, /server_session=s1/);
    assert.match(request.cookie, /script_pref=p1/);
  } finally {
    await second.close();
  }
});

test('the profile is private to the user: folders 0700, the cookie database 0600, an old open profile tightened', async () => {
  const profile = freshProfile();
  // A profile as an earlier build left it: folders and cookie database readable by everyone.
  const data = path.join(profile, 'com.veltrix.helmark.desktop');
  mkdirSync(path.join(data, 'webview'), { recursive: true, mode: 0o755 });
  chmodSync(data, 0o755);
  writeFileSync(path.join(data, 'cookies.sqlite'), '', { mode: 0o644 });
  chmodSync(path.join(data, 'cookies.sqlite'), 0o644);
  const session = await WebDriverSession.start({ profile });
  try {
    await waitFor('the frame load', () => frameRequests().length >= 1);
    await session.switchToFrame(0);
    await waitFor('the script cookie', () => session.execute('return document.cookie.includes("script_pref=p1")'));
  } finally {
    await session.close();
  }
  const mode = (file) => statSync(file).mode & 0o777;
  for (const folder of [data, path.join(data, 'webview'), path.join(profile, 'cache', 'com.veltrix.helmark.desktop')]) {
    assert.equal(mode(folder), 0o700, folder);
  }
  assert.equal(mode(path.join(data, 'cookies.sqlite')), 0o600);

  const fresh = freshProfile();
  const second = await WebDriverSession.start({ profile: fresh });
  await second.close();
  const freshData = path.join(fresh, 'com.veltrix.helmark.desktop');
  assert.equal(mode(freshData), 0o700);
  assert.equal(mode(path.join(freshData, 'webview')), 0o700);
  assert.equal(mode(path.join(freshData, 'cookies.sqlite')), 0o600);
});

// Every folder and file below `folder`, links left out: [path, isFolder].
function profileEntries(folder) {
  return readdirSync(folder, { recursive: true })
    .map((name) => path.join(folder, name))
    .map((entry) => [entry, lstatSync(entry)])
    .filter(([, status]) => status.isDirectory() || status.isFile())
    .map(([entry, status]) => [entry, status.isDirectory()]);
}

test('a profile opened up throughout, its kept storage, lock and engine data too, is private throughout after a start', async () => {
  const profile = freshProfile();
  const data = path.join(profile, 'com.veltrix.helmark.desktop');
  const cache = path.join(profile, 'cache', 'com.veltrix.helmark.desktop');
  // What a run leaves (the engine's own files, the store's lock), with kept storage.
  const first = await WebDriverSession.start({ profile });
  try {
    await waitFor('the frame load', () => frameRequests().length >= 1);
  } finally {
    await first.close();
  }
  writeStore(profile, { 'https://admin.helmark.test': { token: 't1' } });
  const opened = [...profileEntries(data), ...profileEntries(cache)];
  for (const [entry, isFolder] of opened) chmodSync(entry, isFolder ? 0o755 : 0o644);
  const names = opened.map(([entry]) => path.relative(profile, entry));
  for (const name of ['local-storage', 'local-storage.lock', 'local-storage/https_admin.helmark.test.json']) {
    assert.ok(names.includes(path.join('com.veltrix.helmark.desktop', name)), `${name} in ${names.join(' ')}`);
  }

  const loadsBefore = frameRequests().length;
  const second = await WebDriverSession.start({ profile });
  try {
    await waitFor('the frame load', () => frameRequests().length > loadsBefore);
    // Entries the engine has removed since are no matter.
    const mode = (entry) => {
      const status = lstatSync(entry, { throwIfNoEntry: false });
      return status && status.mode & 0o777;
    };
    const open = opened
      .filter(([entry, isFolder]) => mode(entry) !== undefined && mode(entry) !== (isFolder ? 0o700 : 0o600))
      .map(([entry]) => `${path.relative(profile, entry)} ${mode(entry).toString(8)}`);
    assert.deepEqual(open, []);
  } finally {
    await second.close();
  }
});

test('a crashed web process is replaced and the shell page comes back', async () => {
  const initial = frameRequests().length;
  const host = launchHost({ args: certificateArgs() });
  try {
    await waitFor('the first frame load', () => frameRequests().length > initial);
    const before = frameRequests().length;
    const children = () => webProcesses(host.child.pid);
    const crashed = await waitFor('the web process', () => children().length && children());
    for (const pid of crashed) process.kill(pid, 'SIGKILL');
    // The reloaded shell page frames the back office again, in a new web process.
    await waitFor('the frame to load again', () => frameRequests().length > before, { timeout: 20000 });
    const replacements = children();
    assert.ok(replacements.length && replacements.every((pid) => !crashed.includes(pid)), `${replacements}`);
    assert.equal(host.child.exitCode, null, 'the host keeps running');
  } finally {
    host.child.kill('SIGTERM');
    await host.exited;
  }
});
