// How the host draws: on a machine without a GPU render node (like the test
// machines), the web process does not composite with software GL, which
// would cost it about 100 MB and keep threads drawing frames nobody sees.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { launchHost, certificateArgs } from './support/host.mjs';
import { startBackOffice } from './support/backOffice.mjs';
import { waitFor } from './support/wait.mjs';
import { webProcesses } from './support/processes.mjs';

const hasRenderNode = existsSync('/dev/dri') && readdirSync('/dev/dri').some((name) => name.startsWith('renderD'));

const readText = (file) => {
  try {
    return readFileSync(file, 'utf8').trim();
  } catch {
    return '';
  }
};

function threadNames(pid) {
  try {
    return readdirSync(`/proc/${pid}/task`).map((task) => readText(`/proc/${pid}/task/${task}/comm`));
  } catch {
    return [];
  }
}

test(
  'without a GPU render node the web process draws without compositing threads',
  { skip: hasRenderNode && 'this machine has a GPU render node' },
  async () => {
    const backOffice = await startBackOffice();
    backOffice.page(
      'https://admin.helmark.test/',
      '<!doctype html><title>back office</title><p>工单</p><script>addEventListener("load", () => fetch("/drawn"))</script>',
    );
    const host = launchHost({ args: certificateArgs() });
    try {
      await waitFor('the back office to load', () => backOffice.requested('https://admin.helmark.test/drawn'));
      const webProcess = await waitFor('the web process', () => webProcesses(host.child.pid)[0]);
      // A page that has drawn has started whatever draws it.
      const threads = threadNames(webProcess);
      assert.ok(threads.length > 0, 'the web process has threads');
      const compositing = threads.filter((name) => /Compositor|llvmpipe/.test(name));
      assert.deepEqual(compositing, [], `threads: ${threads.join(', ')}`);
    } finally {
      host.child.kill('SIGTERM');
      await host.exited;
      await backOffice.close();
    }
  },
);
