// The online state follows the network within seconds of its return, whatever
// the back office did meanwhile. The scenario runs in a network namespace of
// its own, so that its route can be cut and restored.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';

const SCENARIO = fileURLToPath(new URL('./support/networkOutage.mjs', import.meta.url));

test('the offline banner goes within seconds of the route coming back, the back office down meanwhile', async () => {
  const child = spawn('unshare', ['-n', '--', process.execPath, SCENARIO], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (output += chunk));
  const code = await new Promise((resolve) => child.on('exit', resolve));
  assert.equal(code, 0, output);
  assert.match(output, /online again \d+ ms after the network came back/);
  console.log(output.match(/online again .*/)[0]);
});
