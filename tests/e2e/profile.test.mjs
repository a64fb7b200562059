// The persistent profile and recovery from a crashed web process.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { WebDriverSession, freshProfile, launchHost, certificateArgs } from './support/host.mjs';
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
