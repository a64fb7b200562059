// A profile that cannot be used as it is: a corrupt cookie store, a profile
// directory that cannot be written, a full disk.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import {
  mkdirSync,
  readdirSync,
  readFileSync,
  writeFileSync,
  chmodSync,
  openSync,
  writeSync,
  closeSync,
  unlinkSync,
} from 'node:fs';
import path from 'node:path';
import {
  launchHost,
  certificateArgs,
  freshProfile,
  hostEnvironment,
  HOST_BINARY,
  readStore,
  WebDriverSession,
} from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { waitFor } from './support/wait.mjs';

const IDENTIFIER = 'com.veltrix.helmark.desktop';

let backOffice;
useFixture(
  {
    pages: {
      'https://admin.helmark.test/': (request, response) => {
        response.writeHead(200, {
          'content-type': 'text/html; charset=utf-8',
          'set-cookie': 'server_session=s1; Max-Age=86400; Path=/; Secure; HttpOnly; SameSite=None',
        });
        response.end('<!doctype html><title>back office</title>');
      },
    },
  },
  (parts) => ({ backOffice } = parts),
);

const frameLoads = () => backOffice.requests.filter((r) => r.host === 'admin.helmark.test' && r.path === '/');

async function runUntilLoaded(env, check = () => true) {
  const before = frameLoads().length;
  const host = launchHost({ args: certificateArgs(), env });
  try {
    const load = await waitFor('the back office to load', () => frameLoads()[before]);
    await waitFor('the host to be ready', () => check(host.stderr()));
    return load;
  } finally {
    host.child.kill('SIGTERM');
    const { code } = await host.exited;
    assert.equal(code, 0, host.stderr());
  }
}

test('a corrupt cookie store is set aside, kept, and cookies are kept again from the next run', async () => {
  const profile = freshProfile();
  const data = path.join(profile, IDENTIFIER);
  mkdirSync(data, { recursive: true });
  const garbage = 'this is not a database\n'.repeat(200);
  writeFileSync(path.join(data, 'cookies.sqlite'), garbage);
  const env = hostEnvironment(profile);

  const setAside = /^cookie store .*cookies\.sqlite is unusable \(.+\); set aside as (.+), starting a fresh one$/m;
  let logged;
  await runUntilLoaded(env, (stderr) => (logged = stderr).match(setAside));
  assert.equal(logged.match(new RegExp(setAside.source, 'gm')).length, 1, 'one log line');
  const aside = readdirSync(data).filter((name) => name.startsWith('cookies.sqlite.unusable-'));
  assert.equal(aside.length, 1, readdirSync(data).join(' '));
  assert.equal(readFileSync(path.join(data, aside[0]), 'utf8'), garbage, 'the old store is kept whole');

  const second = await runUntilLoaded(env);
  assert.match(second.cookie, /server_session=s1/);
  assert.equal(readdirSync(data).filter((name) => name.startsWith('cookies.sqlite.unusable-')).length, 1);
});

test('a profile directory that cannot be written is reported once on standard error and in the window', async () => {
  const profile = freshProfile();
  const data = path.join(profile, IDENTIFIER);
  mkdirSync(data, { recursive: true });
  // Root writes through file modes, so the directory becomes a read-only
  // mount, in a mount namespace of the host alone.
  const wrapper = path.join(profile, 'read-only-profile.sh');
  writeFileSync(
    wrapper,
    `#!/bin/sh
exec unshare -m -- sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "${data}" "${HOST_BINARY}" "$@"
`,
  );
  chmodSync(wrapper, 0o755);

  const loads = frameLoads().length;
  const host = launchHost({ binary: wrapper, args: certificateArgs(), env: hostEnvironment(profile) });
  try {
    await waitFor('the back office to load', () => frameLoads().length > loads);
    const report =
      /^profile directory .+ cannot be written \(Read-only file system\): sign-ins and site data will not be kept$/gm;
    await waitFor('the report', () => host.stderr().match(report));
    assert.equal(host.stderr().match(report).length, 1, host.stderr());
  } finally {
    host.child.kill('SIGTERM');
    await host.exited;
  }

  const session = await WebDriverSession.start({ binary: wrapper, profile });
  try {
    const banner = await waitFor('the note in the window', () =>
      session.execute('return document.querySelector(".profile-banner")?.textContent'),
    );
    assert.equal(banner, '无法保存登录状态：本机配置目录不可写入。');
  } finally {
    await session.close();
  }
});

test('a full disk is reported once, the host works on, what could be kept is kept, and the note goes with space', async () => {
  const profile = freshProfile();
  const data = path.join(profile, IDENTIFIER);
  mkdirSync(data, { recursive: true });
  // A small file system of the profile's own, in the tests' mount namespace.
  execFileSync('mount', ['-t', 'tmpfs', '-o', 'size=16m,mode=0700', 'tmpfs', data]);
  const filler = path.join(data, 'filler');
  const fillDisk = () => {
    const fd = openSync(filler, 'a');
    try {
      for (const block = Buffer.alloc(256 * 1024); ;) writeSync(fd, block);
    } catch (error) {
      if (error.code !== 'ENOSPC') throw error;
    } finally {
      closeSync(fd);
    }
  };
  const stored = () => readStore(profile)['https://admin.helmark.test'];
  // The back office reports the storage it starts with.
  backOffice.page('https://admin.helmark.test/', (request, response) => {
    response.writeHead(200, {
      'content-type': 'text/html; charset=utf-8',
      'set-cookie': 'server_session=s1; Max-Age=86400; Path=/; Secure; HttpOnly; SameSite=None',
    });
    response.end(`<!doctype html><title>back office</title>
      <script>fetch('/storage?' + encodeURIComponent(JSON.stringify({ ...localStorage })));</script>`);
  });
  const report =
    /^profile directory .+ cannot be written \(No space left on device\): sign-ins and site data will not be kept$/gm;
  const count = (text, pattern) => text.match(new RegExp(pattern.source, 'gm'))?.length ?? 0;

  try {
    // Space at the start; the disk fills while the host runs.
    const loads = frameLoads().length;
    const session = await WebDriverSession.start({ profile });
    try {
      await waitFor('the back office', () => frameLoads().length > loads);
      await session.switchToFrame(0);
      await session.execute('localStorage.setItem("first", "1")');
      await waitFor('the first value saved', () => stored()?.first === '1');

      fillDisk();
      await session.execute('localStorage.setItem("second", "2")');
      await waitFor('the report', () => session.stderr().match(report));
      await session.execute('localStorage.setItem("third", "3")');
      await waitFor(
        'a second refused write',
        () => count(session.stderr(), /^local storage of \S+ not saved \(.+\): /) >= 2,
      );
      assert.equal(count(session.stderr(), report), 1, session.stderr());
      assert.deepEqual(stored(), { first: '1' }, 'the store as it was');
      assert.equal(await session.execute('return localStorage.getItem("third")'), '3');
      await session.switchToFrame(null);
      assert.equal(
        await waitFor('the note in the window', () =>
          session.execute('return document.querySelector(".profile-banner")?.textContent'),
        ),
        '无法保存登录状态：本机配置目录不可写入。',
      );

      // Space again: the next change writes what the disk refused, and the
      // note goes once a write has succeeded.
      unlinkSync(filler);
      await session.switchToFrame(0);
      await session.execute('localStorage.setItem("fourth", "4")');
      await waitFor('the values kept once there is space', () => stored()?.fourth === '4');
      assert.deepEqual(stored(), { first: '1', second: '2', third: '3', fourth: '4' });
      await session.switchToFrame(null);
      await waitFor('the note gone', async () =>
        session.execute('return document.querySelector(".profile-banner") === null'),
      );
      assert.match(session.stderr(), /^profile directory .+ can be written again$/m);
      process.kill(session.hostPid(), 'SIGTERM');
    } finally {
      await session.close();
    }
    assert.deepEqual(stored(), { first: '1', second: '2', third: '3', fourth: '4' });

    // Full from the start: said at once; the sign-in and the storage are there.
    fillDisk();
    const runStart = backOffice.requests.length;
    const host = launchHost({ args: certificateArgs(), env: hostEnvironment(profile) });
    try {
      const seen = await waitFor('the back office to report its storage', () =>
        backOffice.requests.slice(runStart).find((r) => r.path === '/storage'),
      );
      assert.deepEqual(JSON.parse(decodeURIComponent(seen.search.slice(1))), {
        first: '1',
        second: '2',
        third: '3',
        fourth: '4',
      });
      assert.match(frameLoads().at(-1).cookie, /server_session=s1/);
      await waitFor('the report', () => host.stderr().match(report));
      assert.equal(count(host.stderr(), report), 1, host.stderr());
    } finally {
      host.child.kill('SIGTERM');
      const { code } = await host.exited;
      assert.equal(code, 0, host.stderr());
    }
  } finally {
    execFileSync('umount', ['--lazy', data]);
  }
});
