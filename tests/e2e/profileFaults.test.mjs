// A profile that cannot be used as it is: a corrupt cookie store, a profile
// directory that cannot be written.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { mkdirSync, readdirSync, readFileSync, writeFileSync, chmodSync } from 'node:fs';
import path from 'node:path';
import { launchHost, certificateArgs, freshProfile, hostEnvironment, HOST_BINARY, WebDriverSession } from './support/host.mjs';
import { startBackOffice } from './support/backOffice.mjs';
import { waitFor } from './support/wait.mjs';

const IDENTIFIER = 'com.veltrix.helmark.desktop';

let backOffice;
before(async () => {
  backOffice = await startBackOffice();
  backOffice.page('https://admin.helmark.test/', (request, response) => {
    response.writeHead(200, {
      'content-type': 'text/html; charset=utf-8',
      'set-cookie': 'server_session=s1; Max-Age=86400; Path=/; Secure; HttpOnly; SameSite=None',
    });
    response.end('<!doctype html><title>back office</title>');
  });
});
after(async () => backOffice?.close());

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
  writeFileSync(wrapper, `#!/bin/sh
exec unshare -m -- sh -c 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0" && exec "$@"' "${data}" "${HOST_BINARY}" "$@"
`);
  chmodSync(wrapper, 0o755);

  const loads = frameLoads().length;
  const host = launchHost({ binary: wrapper, args: certificateArgs(), env: hostEnvironment(profile) });
  try {
    await waitFor('the back office to load', () => frameLoads().length > loads);
    const report = /^profile directory .+ cannot be written \(Read-only file system\): sign-ins and site data will not be kept$/gm;
    await waitFor('the report', () => host.stderr().match(report));
    assert.equal(host.stderr().match(report).length, 1, host.stderr());
  } finally {
    host.child.kill('SIGTERM');
    await host.exited;
  }

  const session = await WebDriverSession.start({ binary: wrapper, profile });
  try {
    const banner = await waitFor('the note in the window', () =>
      session.execute('return document.querySelector(".profile-banner")?.textContent'));
    assert.equal(banner, '无法保存登录状态：本机配置目录不可写入。');
  } finally {
    await session.close();
  }
});
