// The host's modal prompts never hold the window: a close request from the
// window manager while one is open closes the window, the prompt answered
// "no", and the host ends with status 0.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, readdirSync, writeFileSync } from 'node:fs';
import path from 'node:path';
import { certificateArgs, freshProfile, hostEnvironment, launchHost } from './support/host.mjs';
import { useFixture } from './support/fixtures.mjs';
import { findWindow } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

let backOffice;
useFixture(
  {
    pages: {
      'https://admin.helmark.test/file': (request, response) => {
        response.writeHead(200, {
          'content-type': 'application/octet-stream',
          'content-disposition': 'attachment; filename="unasked.txt"',
        });
        response.end('unasked');
      },
    },
  },
  (parts) => ({ backOffice } = parts),
);

const PROMPTS = [
  {
    what: 'a download that no action started',
    title: '确认下载',
    page: `<!doctype html><iframe style="display:none" src="/file"></iframe>`,
  },
  {
    what: 'a microphone request',
    title: '设备权限',
    page: `<!doctype html><script>navigator.mediaDevices.getUserMedia({ audio: true });</script>`,
  },
];

for (const prompt of PROMPTS) {
  test(`a close request closes the window while the prompt for ${prompt.what} is open`, async () => {
    backOffice.page('https://admin.helmark.test/', prompt.page);
    const home = freshProfile();
    const config = path.join(home, 'config');
    mkdirSync(config, { recursive: true });
    writeFileSync(path.join(config, 'user-dirs.dirs'), 'XDG_DOWNLOAD_DIR="$HOME/downloads"\n');
    const host = launchHost({
      args: [...certificateArgs(), '--mock-capture-devices'],
      env: hostEnvironment(home, { HOME: home, XDG_CONFIG_HOME: config }),
    });
    try {
      const window = await findWindow(undefined, host.child.pid);
      const dialog = await findWindow(prompt.title, host.child.pid);
      assert.ok(dialog);
      execFileSync('wmctrl', ['-i', '-c', window]);
      const { code, signal } = await waitFor('the host to end', () =>
        Promise.race([host.exited, new Promise((resolve) => setTimeout(resolve, 100))]),
      );
      assert.equal(signal, null, host.stderr());
      assert.equal(code, 0, host.stderr());
      const downloads = path.join(home, 'downloads');
      assert.deepEqual(existsSync(downloads) ? readdirSync(downloads) : [], [], 'the prompt was answered no');
    } finally {
      host.child.kill('SIGKILL');
      await host.exited;
    }
  });
}
