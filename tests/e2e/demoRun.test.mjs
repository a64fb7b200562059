// The run command's last step on the real host: the demo flavour on the demo
// back office, with readable Chinese text, and nothing left once the window closes.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync, readFileSync, statSync } from 'node:fs';
import path from 'node:path';
import { freshProfile } from './support/host.mjs';
import { descendants, isRunning } from './support/processes.mjs';
import { findWindow, geometry } from './support/x11.mjs';
import { waitFor } from './support/wait.mjs';

const DEMO_BINARY = process.env.HELMARK_DEMO_BINARY;

test('a CJK font renders the shell texts', () => {
  const family = execFileSync('fc-match', ['-f', '%{family}', 'sans-serif:lang=zh-cn'], { encoding: 'utf8' });
  assert.match(family, /CJK/);
});

test(
  'the demo runs on its back office, and closing the window stops the server and leaves nothing',
  { skip: !DEMO_BINARY },
  async () => {
    const home = freshProfile();
    const log = path.join(home, 'requests.log');
    const env = {
      ...process.env,
      HOME: home,
      XDG_DATA_HOME: path.join(home, 'data'),
      XDG_CACHE_HOME: path.join(home, 'cache'),
      HELMARK_DEMO_LOG: log,
    };
    const run = spawn('scripts/run-demo.sh', [DEMO_BINARY], { env, stdio: ['ignore', 'pipe', 'pipe'] });
    let output = '';
    run.stdout.on('data', (chunk) => (output += chunk));
    run.stderr.on('data', (chunk) => (output += chunk));
    const exited = new Promise((resolve) => run.on('exit', (code, signal) => resolve({ code, signal })));
    try {
      const requested = () => (existsSync(log) ? readFileSync(log, 'utf8') : '');
      // The page's script asks for the session once it runs in the frame.
      await waitFor(
        'the demo page running in the window',
        () => /GET \/app\.js/.test(requested()) && /GET \/api\/session/.test(requested()),
        { timeout: 30000 },
      );
      const certificate = path.join(home, 'data', 'helmark-demo-back-office', 'key.pem');
      assert.equal(statSync(certificate).mode & 0o077, 0, 'the demo key is readable by the user only');
      const started = descendants(run.pid);
      assert.ok(started.length >= 3, `server, host and the engine's processes run under the script: ${started}`);

      const id = await findWindow();
      const g = await waitFor('the window at full size', () => {
        const box = geometry(id);
        return box.width === 1440 && box.mapState === 'IsViewable' && box;
      });
      // The close button: 34 px square at the right end of the 58 px title bar, 10 px from the edge.
      execFileSync('xdotool', ['mousemove', String(g.x + g.width - 10 - 17), String(g.y + 29), 'click', '1']);
      assert.deepEqual(
        await waitFor('the run to end', () => exited, { timeout: 15000 }),
        { code: 0, signal: null },
        output,
      );
      // The engine's helper processes end once they notice that the host is gone.
      await waitFor(`no process of the run left (of ${started})`, () => started.every((pid) => !isRunning(pid)), {
        timeout: 10000,
      });
    } finally {
      if (run.exitCode === null) {
        for (const pid of descendants(run.pid)) {
          try {
            process.kill(pid, 'SIGTERM');
          } catch {
            /* gone */
          }
        }
        run.kill();
      }
    }
  },
);
