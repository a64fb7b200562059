// Another program beside the host on the test's X server (otherProgram.py,
// Python with GTK): one that put text on the clipboard, or one whose window
// drags a file, as a file manager does. Started and stopped by the test.
import { spawn } from 'node:child_process';
import { fileURLToPath } from 'node:url';
import { waitFor } from './wait.mjs';

const PROGRAM = fileURLToPath(new URL('./otherProgram.py', import.meta.url));

// Starts the program in `role` ('clipboard' or 'drag') with `argument`;
// resolves once it is ready with { output(), stop() }.
export async function startOtherProgram(role, argument) {
  const child = spawn('/usr/bin/python3', [PROGRAM, role, argument], { stdio: ['ignore', 'pipe', 'pipe'] });
  let output = '';
  let errors = '';
  child.stdout.on('data', (chunk) => (output += chunk));
  child.stderr.on('data', (chunk) => (errors += chunk));
  const exited = new Promise((resolve) => child.on('exit', resolve));
  const stop = async () => {
    if (child.exitCode === null && child.signalCode === null) child.kill();
    await exited;
  };
  try {
    await waitFor(`the other program (${role})`, () => {
      if (child.exitCode !== null) throw new Error(`it ended: ${errors}`);
      return output.includes('ready');
    });
  } catch (error) {
    await stop();
    throw error;
  }
  return { output: () => output, stop };
}
